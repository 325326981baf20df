/*
 * Keeps the current main-window services in one unowned pointer. A DATACHANGED broadcast carries
 * the dataset's serial, and a receiver compares the parameter with the serial of its own dataset.
 */
#include "core/childwin/MainServices.h"

#include "platform/classlib/Variant.h"
#include "platform/dbengine/DataSet.h"

namespace {
IMainServices* g_services = nullptr;
}

IMainServices* MainServices()
{
    return g_services;
}

void setMainServices(IMainServices* services)
{
    g_services = services;
}

void BroadcastDataChanged(TComponent* sender, const TDataSet& dataSet)
{
    if (IMainServices* services = MainServices())
        services->BroadcastNotify(sender, QStringLiteral("DATACHANGED"), Variant(dataSet.SerialId()));
}

bool IsDataChangedFor(const Variant& parms, const TDataSet& dataSet)
{
    try {
        // An empty or null parameter never matches any dataset.
        return !parms.isEmptyOrNull() && parms.toInt() == dataSet.SerialId();
    } catch (...) {
        return false; // a parameter that is no number names no dataset
    }
}
