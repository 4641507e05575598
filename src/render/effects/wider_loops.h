#pragma once
// Loops the compiler runs in vector registers, built for three processor generations;
// the widest one the processor has is picked at load time. No build fuses a multiply
// with an add: doubles round after every product, as the plain code says.
#if defined(__x86_64__) && defined(__ELF__)
#define KSX_WIDER_TOO __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define KSX_WIDER_TOO
#endif

// Vectorised even where the loop needs a remainder loop after it.
#if defined(__GNUC__) && !defined(__clang__)
#define KSX_VECTORISED __attribute__((optimize("vect-cost-model=dynamic", "fp-contract=off")))
#else
#define KSX_VECTORISED
#endif
