#pragma once

#include <cstddef>
#include <cstdint>

// The auto-commutation settings a project carries, exchanged whole with the
// program's auto-commutation procedure (216 bytes). The server keeps it and
// copies it but never interprets a field.
struct AutoCommutationData {
    double values0[8] = {};
    int32_t words64[5] = {};
    uint8_t padding84[4] = {};
    double value88 = 0.0;
    int32_t words96[2] = {};
    double value104 = 0.0;
    int32_t words112[6] = {};
    double values136[4] = {10.0, 10.0, 10.0, 10.0};
    int32_t words168[4] = {};
    double value184 = 5.0;
    double value192 = 0.0;
    int32_t word200 = 1;
    uint8_t reserved204[12] = {};
};

static_assert(sizeof(AutoCommutationData) == 216);
static_assert(offsetof(AutoCommutationData, words64) == 64);
static_assert(offsetof(AutoCommutationData, value88) == 88);
static_assert(offsetof(AutoCommutationData, words96) == 96);
static_assert(offsetof(AutoCommutationData, value104) == 104);
static_assert(offsetof(AutoCommutationData, words112) == 112);
static_assert(offsetof(AutoCommutationData, values136) == 136);
static_assert(offsetof(AutoCommutationData, words168) == 168);
static_assert(offsetof(AutoCommutationData, value184) == 184);
static_assert(offsetof(AutoCommutationData, value192) == 192);
static_assert(offsetof(AutoCommutationData, word200) == 200);
static_assert(offsetof(AutoCommutationData, reserved204) == 204);
