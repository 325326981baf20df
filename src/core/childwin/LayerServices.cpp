#include "core/childwin/LayerServices.h"

TLayerServices& LayerServices()
{
    static TLayerServices services;
    return services;
}
