#pragma once
// The four node pictures of relation trees, in the order the trees use
// them: group, table, detail, link.

class TComponent;
class TImageList;

// A new image list (owned by `owner`) holding the four pictures.
TImageList* MakeRelationImages(TComponent* owner);
