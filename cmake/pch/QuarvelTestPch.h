// The test programs' precompiled header: the tree's common headers and the
// test framework.
#pragma once

#include "QuarvelPch.h"

#include <gtest/gtest.h>
