// Help and about box. Until the help window and the about box exist these
// operations do nothing.

#include "shell/Application.h"

void Application::ShowHelp()
{
}

void Application::ShowAbout()
{
}
