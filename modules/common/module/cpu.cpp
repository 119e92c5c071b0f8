#include <cstdlib>
#include <cstring>

#include "modules/common/module/hal.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

HAL_CpuInfo HAL_cpu;

namespace {

// A decimal environment value overriding a detected flag.
void override(bool* flag, const char* name) {
    if (const char* value = std::getenv(name)) *flag = std::atoi(value) != 0;
}

#if defined(__i386__) || defined(__x86_64__)
void identify() {
    // __get_cpuid_max answers 0 when the identification instruction is missing; every
    // processor that runs this build has it, so the division test for Cyrix parts that
    // lack it is never needed.
    unsigned highest = __get_cpuid_max(0, nullptr);
    if (highest == 0) return;
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    HAL_cpu.intel = std::strcmp(vendor, "GenuineIntel") == 0;
    HAL_cpu.amd = std::strcmp(vendor, "AuthenticAMD") == 0;
    HAL_cpu.cyrix = std::strcmp(vendor, "CyrixInstead") == 0;
    HAL_cpu.centaur = std::strcmp(vendor, "CentaurHauls") == 0;
    unsigned features = 0;
    if (highest >= 1) {
        __cpuid(1, a, b, c, d);
        HAL_cpu.family = static_cast<int32_t>((a >> 8) & 15);
        HAL_cpu.model = static_cast<int32_t>((a >> 4) & 15);
        HAL_cpu.stepping = static_cast<int32_t>(a & 15);
        features = d;
    }
    HAL_cpu.family5 = HAL_cpu.family > 4;
    HAL_cpu.family6 = HAL_cpu.family > 5;
    if ((HAL_cpu.amd || HAL_cpu.centaur) && HAL_cpu.family5 &&
        static_cast<uint32_t>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) {
        __cpuid(0x80000001u, a, b, c, d);
        features = d;
    }
    HAL_cpu.sse = (features >> 25) & 1;
    HAL_cpu.k3d = (features >> 31) & 1;
    HAL_cpu.mmx = (features >> 23) & 1;
    HAL_cpu.tsc = (features >> 4) & 1;
    HAL_cpu.cmov = (features >> 15) & 1;
    if (highest >= 2) {
        unsigned* f2 = HAL_cpu.function2;
        __cpuid(2, f2[0], f2[1], f2[2], f2[3]);
    }
    if (highest >= 3) {
        unsigned* f3 = HAL_cpu.function3;
        __cpuid(3, f3[0], f3[1], f3[2], f3[3]);
    }
}
#else
// Other processors answer nothing: every flag stays clear.
void identify() {}
#endif

}  // namespace

void HAL_detectcpu() {
    HAL_cpu = {};
    identify();
    override(&HAL_cpu.mmx, "ISMMX");
    override(&HAL_cpu.k3d, "ISK3D");
    override(&HAL_cpu.sse, "ISKNI");
}
