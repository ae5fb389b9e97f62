#pragma once

#include "grid/Sheet.h"

// Our own letter and envelope templates, built with the sheet model: the
// counterparty confirmation letter (企业询证函), the bank confirmation letter
// (银行询证函) with its deposit and loan marker rows, and the envelope that
// both windows share. Each letter fits one A4 portrait page with the grids'
// print margins; several envelopes share a page. A build step writes them
// into the program folder as template_letter.ss6, template_bletter.ss6 and
// template_env.ss6.
namespace TemplateBuilder {

Sheet counterpartyLetter();
Sheet bankLetter();
Sheet envelope();

// The print settings of all three: A4 portrait, margins of 0.3 inch, no
// headers, no grid lines.
SheetPrintSettings printSettings();

} // namespace TemplateBuilder
