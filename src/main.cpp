#include "shell/AppIdentity.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppIdentity::apply();
    AppIdentity::installFontSubstitutions();
    return 0;
}
