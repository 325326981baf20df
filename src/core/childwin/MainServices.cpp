#include "core/childwin/MainServices.h"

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
