#pragma once
// Record filter expressions of the data-set views: a condition over the
// fields of the current record, compiled once and then tested record by
// record without allocating (text fields excepted, which are read as text).
//
//   VAL >= 2 and (NAME = 'Clay' or NAME is null)
//
// Grammar (keywords without regard to case):
//   expr    := and { OR and }
//   and     := unary { AND unary }
//   unary   := NOT unary | compare
//   compare := sum [ ( = | <> | != | < | > | <= | >= ) sum | IS [NOT] NULL ]
//   sum     := term { ( + | - ) term }
//   term    := factor { ( * | / ) factor }
//   factor  := number | 'text' | field | [field name] | ( expr ) | - factor
// Field names are matched without regard to ASCII case. A comparison with a
// null value is false; text compares with text, numbers with numbers (a text
// literal against a number field is read as a number).
#include "dataset/kvDataSet.h"

#include <QString>

#include <vector>

class TDataSetFilter
{
public:
    // Compiles the expression against the data set's fields; raises
    // EDatabaseError for a text that is not a valid condition or that names
    // an unknown field. An empty (or blank) text gives the empty filter,
    // which takes every record.
    void Compile(const QString &AText, const TDataSet &ADataSet);
    void Clear();
    bool IsEmpty() const { return FRoot < 0; }
    const QString &Text() const { return FText; }
    // Whether the current record of the data set passes the filter.
    bool Matches(const TDataSet &ADataSet) const;

    enum class TOp : unsigned char {
        Literal,
        Field,
        Neg,
        Add,
        Sub,
        Mul,
        Div,
        Eq,
        Ne,
        Lt,
        Gt,
        Le,
        Ge,
        IsNull,
        NotNull,
        And,
        Or,
        Not
    };

private:
    struct TValue
    {
        enum class TKind : unsigned char { Null, Number, Text } Kind = TKind::Null;
        double Number = 0;
        QString Text;
    };
    struct TNode
    {
        TOp Op = TOp::Literal;
        int A = -1, B = -1;
        int Field = -1;
        bool FieldIsText = false;
        TValue Value;
    };
    friend class TDataSetFilterParser;
    void Eval(int ANode, const TDataSet &ADataSet, TValue &AOut) const;
    bool Test(int ANode, const TDataSet &ADataSet) const;

    QString FText;
    std::vector<TNode> FNodes;
    int FRoot = -1;
};
