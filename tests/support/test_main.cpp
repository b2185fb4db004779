// Test main of the layers without widgets: a QGuiApplication (images, PDF, fonts) on the offscreen platform.

#include "support/environnement_test.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::preparerEnvironnement();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
