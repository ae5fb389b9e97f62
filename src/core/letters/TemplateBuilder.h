#pragma once

#include "grid/Sheet.h"

namespace BankItemTables {
struct Table;
}

// Our own letter and envelope templates, built with the sheet model: the
// counterparty confirmation letter (企业询证函), the bank confirmation letter
// (银行询证函) in two forms, and the envelope that both windows share. The
// letters print on A4 portrait with the grids' print margins; several
// envelopes share a page. A build step writes them into the program folder
// (LetterTemplates names the files).
namespace TemplateBuilder {

Sheet counterpartyLetter();
// 格式一, the standard form: items 1 to 14 from the account set, each listed
// or struck through; marker rows "第1项" to "第14项".
Sheet bankLetterStandard();
// The heading of one of items 3 to 14 in the standard form ("3．本期内在贵行
// 注销的帐户", "（1）本公司为…的担保").
QString bankItemHeading(const BankItemTables::Table &item);
// 格式二: deposits and loans from the account set ("存款行", "贷款行"), the
// bank fills in items 3 to 14.
Sheet bankLetterBankFills();
Sheet envelope();

// The print settings of all three: A4 portrait, margins of 0.3 inch, no
// headers, no grid lines.
SheetPrintSettings printSettings();

} // namespace TemplateBuilder
