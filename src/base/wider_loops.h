#pragma once
// Loops the compiler runs in vector registers, built for three processor generations;
// the widest one the processor has is picked at load time. They are vectorised even
// where they need a remainder loop, and no build fuses a multiply with an add: doubles
// round after every product, as the plain code says.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define KSX_VECTOR_LOOPS                                                      \
  __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"),          \
                 optimize("vect-cost-model=dynamic", "fp-contract=off")))
#else
#define KSX_VECTOR_LOOPS
#endif
