/*
 * Registers the seven classes of the tree module with TClassRegistry, so component streams can
 * create them from their class names.
 */
#include "components/trees/RegisterTrees.h"

#include "components/trees/BrowsFld.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/Filedrag.h"
#include "components/trees/ImgList.h"
#include "components/trees/ListView.h"
#include "components/trees/LstVSort.h"
#include "components/trees/MyTreeV.h"

void registerTreeClasses()
{
    TClassRegistry::registerClass<TImageList>();
    TClassRegistry::registerClass<TMyTreeView>();
    TClassRegistry::registerClass<TCheckTreeView>();
    TClassRegistry::registerClass<TListView>();
    TClassRegistry::registerClass<TColSortListView>();
    TClassRegistry::registerClass<TBrowserFold>();
    TClassRegistry::registerClass<TFileDrag>();
}
