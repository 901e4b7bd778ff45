// A child of the app tests: a start's claim to be the one instance, as the program makes it,
// under the environment it was given (the tests give it no session bus and a runtime folder of
// their own). Says "claimed" or "refused", then holds what it claimed until its standard input
// ends.
//
//     single-instance-child
#include "ui/app/single_instance.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance;
    std::cout << (instance.claim() ? "claimed" : "refused") << std::endl;
    for (std::string line; std::getline(std::cin, line);) { }
    return 0;
}
