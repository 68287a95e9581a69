// Headers precompiled once per test program (see KvTargets.cmake): those of
// the user-interface libraries (every test program links the widget test
// main) and GoogleTest.
#pragma once
#include "KvPrecompiledUi.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
