#include "server/session/AutoCommutationData.h"

#include <cstring>

AutoCommutationData AutoCommutationData::Defaults() {
    AutoCommutationData data;
    std::memset(&data, 0, sizeof data);  // the padding bytes too: they travel with the record
    for (double& d : data.Doubles136) d = 10.0;
    data.Double184 = 5.0;
    data.Integer200 = 1;
    return data;
}
