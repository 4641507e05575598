/*
 * An empty test that passes as soon as this file compiles and runs.
 */
#include <gtest/gtest.h>
TEST(Swf, Builds) {}
