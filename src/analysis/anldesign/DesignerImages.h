#pragma once
// The images of the inspectors' trees: simple distinct marks, one per
// index (0 the designed window, 1 a group, then one per kind of component).

class TImageList;

// A new list of 16 images (the caller owns it).
TImageList* MakeInspectorImages();
