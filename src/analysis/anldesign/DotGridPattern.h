#pragma once
// The background of a data form's client panel while it is designed: a
// dot every 4 pixels, matching the designer's grid of 4, on the button
// face colour.

class TComponent;
class TPatternHolder;

TPatternHolder* MakeDotGridPattern(TComponent* owner);
