/*
 * Runs a GoogleTest program under a QCoreApplication, installing the test environment before the
 * application object exists.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestEnvironment::install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    ::testing::InitGoogleTest(&argc, argv);
    return TestEnvironment::runAllTests();
}
