// Asks for the network access without registering any: apitest runs this and expects
// the process to stop with a message that says what is missing.
#include "api.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    API::network();
    return 0;
}
