#pragma once
// The program's font dialog: font name, style (regular, italic, bold, bold
// italic), size, and the effects part (strike-out, underline, colour). A form
// shows the parts its setting holds: a label whose height is set elsewhere
// has no size choice; a font without a colour of its own has no colour; a
// chart or map text that is drawn neither underlined nor struck out has no
// effects part at all.
#include "kvColor.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QGroupBox;

class TqmFontDialog : public QDialog
{
    Q_OBJECT
public:
    enum TPart {
        fdSize = 1,    // the "Size" choice
        fdEffects = 2, // "Strikeout" and "Underline"
        fdColor = 4,   // the "Color" choice (inside the effects part)
        fdAll = fdSize | fdEffects | fdColor,
    };
    explicit TqmFontDialog(QWidget *AOwner, int AParts = fdAll);

    // The font shown at the start and the font chosen. A part that is not
    // shown leaves that property of the font as it was given.
    void SetFont(const QFont &AFont);
    QFont Font() const;
    void SetColor(TColor AColor);
    TColor Color() const;
    int Parts() const { return FParts; }

    // Runs the dialog on AFont (and *AColor when the colour is shown); on OK
    // they take the choice and true is returned.
    static bool Execute(QWidget *AOwner, QFont &AFont, int AParts, TColor *AColor = nullptr);

    QComboBox *cbFontName = nullptr;
    QComboBox *cbFontStyle = nullptr;
    QSpinBox *seSize = nullptr;
    QGroupBox *gbEffects = nullptr;
    QCheckBox *chkStrikeOut = nullptr;
    QCheckBox *chkUnderline = nullptr;
    QComboBox *cbColor = nullptr;
    QLabel *lSample = nullptr;

private:
    void UpdateSample();
    int ShownSize(const QFont &AFont) const;

    int FParts;
    QFont FStart;
    int FStartSize = 0;
    TColor FStartColor = clBlack;
};
