#pragma once

// The auto-commutation settings that the program's auto-commutation
// procedure exchanges whole with the server. The server never interprets
// the fields: it keeps the record, carries it in projects and copies it in
// and out as 216 bytes in this layout (little-endian, natural alignment).
// Fields are named by their offset; only the hall angle tolerance has a
// known meaning on the server side.

#include <cstddef>
#include <cstdint>

struct AutoCommutationData {
    double Doubles0[8];
    int32_t Integers64[5];
    // 4 bytes of alignment at 84
    double Double88;
    int32_t Integers96[2];
    double Double104;
    int32_t Integers112[6];
    double Doubles136[4];  // [3] is the hall angle tolerance in degrees
    int32_t Integers168[4];
    double Double184;
    double Double192;
    int32_t Integer200;
    unsigned char Reserved204[12];

    // The record as a new server object holds it: zeros except four 10.0 at
    // 136, 5.0 at 184 and 1 at 200; the alignment and reserved bytes zero.
    static AutoCommutationData Defaults();
};

static_assert(sizeof(AutoCommutationData) == 216 && alignof(AutoCommutationData) == 8);
static_assert(offsetof(AutoCommutationData, Integers64) == 64);
static_assert(offsetof(AutoCommutationData, Double88) == 88);
static_assert(offsetof(AutoCommutationData, Integers96) == 96);
static_assert(offsetof(AutoCommutationData, Double104) == 104);
static_assert(offsetof(AutoCommutationData, Integers112) == 112);
static_assert(offsetof(AutoCommutationData, Doubles136) == 136);
static_assert(offsetof(AutoCommutationData, Integers168) == 168);
static_assert(offsetof(AutoCommutationData, Double184) == 184);
static_assert(offsetof(AutoCommutationData, Double192) == 192);
static_assert(offsetof(AutoCommutationData, Integer200) == 200);
static_assert(offsetof(AutoCommutationData, Reserved204) == 204);
