/*
 * Makes every control class known to TClassRegistry so component streams can create them by class
 * name. The range controls are added through registerRangeControlClasses, which keeps their list
 * next to their class tables in RangeControls.cpp.
 */
#include "platform/controls/RegisterControls.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Form.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/StdCtrls.h"

void registerControlClasses()
{
    // Each call registers one class, listed one class per line in this function.
    TClassRegistry::registerClass<TForm>();
    TClassRegistry::registerClass<TPanel>();
    TClassRegistry::registerClass<TLabel>();
    TClassRegistry::registerClass<TEdit>();
    TClassRegistry::registerClass<TMemo>();
    TClassRegistry::registerClass<TButton>();
    TClassRegistry::registerClass<TBitBtn>();
    TClassRegistry::registerClass<TSpeedButton>();
    TClassRegistry::registerClass<TCheckBox>();
    TClassRegistry::registerClass<TRadioButton>();
    TClassRegistry::registerClass<TGroupBox>();
    TClassRegistry::registerClass<TRadioGroup>();
    TClassRegistry::registerClass<TComboBox>();
    TClassRegistry::registerClass<TListBox>();
    TClassRegistry::registerClass<TCheckListBox>();
    TClassRegistry::registerClass<TSplitter>();
    TClassRegistry::registerClass<TPageControl>();
    TClassRegistry::registerClass<TTabSheet>();
    TClassRegistry::registerClass<TImage>();
    TClassRegistry::registerClass<TBevel>();
    TClassRegistry::registerClass<TShape>();
    TClassRegistry::registerClass<TScrollBox>();
    TClassRegistry::registerClass<TTimer>();
    TClassRegistry::registerClass<TDateTimePicker>();
    TClassRegistry::registerClass<TMainMenu>();
    TClassRegistry::registerClass<TPopupMenu>();
    TClassRegistry::registerClass<TMenuItem>();
    // This adds TTrackBar, TScrollBar, TUpDown and TProgressBar.
    registerRangeControlClasses();
}
