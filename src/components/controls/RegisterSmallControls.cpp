/*
 * Hands each of the six small control classes to TClassRegistry, so that a component stream naming
 * one of them can create it; registerSmallControlClasses is the one entry point here.
 */
#include "components/controls/RegisterSmallControls.h"

#include "components/controls/ColCbBox.h"
#include "components/controls/FntCbBox.h"
#include "components/controls/ImgCbBox.h"
#include "components/controls/Label3D.h"
#include "components/controls/LabelAng.h"
#include "components/controls/ShineBtn.h"

void registerSmallControlClasses()
{
    TClassRegistry::registerClass<TLabel3D>();
    TClassRegistry::registerClass<TLabelAngle>();
    TClassRegistry::registerClass<TShineButton>();
    TClassRegistry::registerClass<TColorComboBox>();
    TClassRegistry::registerClass<TFontComboBox>();
    TClassRegistry::registerClass<TImageComboBox>();
}
