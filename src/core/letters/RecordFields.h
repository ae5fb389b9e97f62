#pragma once

#include "data/DbError.h"

#include <QString>

#include <vector>

class MergeMap;
class Recordset;

// Which values a record map takes from a record, in which order and in which
// text form. One layout per kind of map; the order is the order of the
// placeholders in the map, which decides the order of replacement.
class RecordFields
{
public:
    enum class Layout {
        Engagement,           // the Project row: the firm, the audited company, the cut-off date
        CounterpartyLetter,   // a ticked ARAP row
        CounterpartyEnvelope, // a ticked ARAP row joined with its Client row
        Bank,                 // a bank of the bank letter query
        BankEnvelope,         // a bank with all its Client fields
        Deposit,              // a BankSaving line
        Loan,                 // a BankLoan line
    };
    enum class Conversion {
        Text,     // the field as text, null -> ""
        Amount,   // the field as text, then "#,##0.00"
        Sequence, // the record's position, "0000" (no field)
        PostcodeBox, // one box of a postal code: the character at position
    };
    struct Rule
    {
        const char16_t *placeholder;
        const char *field; // as the record set names it; "Table.Field" for a joined field
        Conversion conversion;
        int position = 0; // the box of a PostcodeBox rule, from 1
        // A field that account sets made before it existed lack (and keep
        // lacking when opened read-only): missing, it gives the empty text.
        bool optional = false;
    };

    explicit RecordFields(Layout layout);
    // A layout of the caller's (the bank items' lines); rules must outlive this.
    explicit RecordFields(const std::vector<Rule> &rules);

    static const std::vector<Rule> &rules(Layout layout);

    // Finds the fields in the record set's columns; fails naming the first one
    // it does not have. Call once per record set, before the first fill.
    Result<> bind(const Recordset &rs);
    bool isBound() const { return m_bound; }

    // Adds the current record's values to map, in the layout's order;
    // sequence is the record's position for a Sequence rule.
    void fill(MergeMap &map, const Recordset &rs, int sequence = 0) const;

private:
    const std::vector<Rule> &m_rules;
    std::vector<QString> m_names;
    std::vector<QString> m_placeholders;
    std::vector<int> m_columns;
    bool m_bound = false;
};
