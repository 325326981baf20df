#pragma once
// The module inspector's pages of the chart, the two calculators and the
// mixer ("TabSGraph", "TabSDBFunc", "TabSMasterCalc", "TabSMixerDati" of
// "TFormANLObjInspect"), registered once at program start.

void registerCalcPages();
