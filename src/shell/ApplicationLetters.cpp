// The letter windows and the reply reports. Until the letter windows exist
// these operations do nothing.

#include "shell/Application.h"

void Application::WLPrintLetter()
{
}

void Application::BankPrintLetter()
{
}

void Application::toolBankPrintLetter()
{
    BankPrintLetter();
}
