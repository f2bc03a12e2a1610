#pragma once
// TQVLabel and the next-control row shared by the own label, check box,
// radio button and bitmap button.
//
// A translated sentence with a field in the middle comes as one language
// text with markers: "Delete entries after %1 days". The owner keeps the
// part before "%1", hands the parts after "%1", "%2" ... to the labels among
// its next controls, and lines up to nine next controls in a row to its
// right, each centred on the one before, re-computed at every paint so the
// row follows the length of the translation.
#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>

using TNextControls = std::array<QPointer<QWidget>, 9>;

// The row: for Control1 .. Control9, skipping empty entries, starting from
// the owner's box: Left := previous Left + previous Width + ScaleToDpi(5),
// Top := previous Top + previous Height div 2 − Height div 2 (each assigned
// only when it differs). With Control1AtBottom the first control goes below
// the owner instead (owner Left, owner Top + Height + ScaleToDpi(2)). With
// AutoEnable (never while designing) each control is enabled exactly while
// the owner is enabled and checked.
void LayoutNextControls(bool Designing, bool OwnerEnabled, bool Checked, int Left, int Top, int Width, int Height,
                        bool AutoEnable, bool Control1AtBottom, const TNextControls& Controls);

// The caption parts: when caption holds "%1", returns the trimmed text
// before it and gives the labels among Control1 .. Control8 the parts after
// "%1", "%2", ... in turn (controls that are not labels take no part;
// Control9 never does). Without "%1" the caption comes back unchanged and no
// label is touched.
QString DistributeCaptionParts(const QString& caption, const TNextControls& controls);
// With M = "%" + k: the label's caption := trimmed rest before M and rest :=
// trimmed text after M; without M the label takes the trimmed rest and rest
// becomes empty; an empty rest leaves the label alone.
void SplitCaptionAtMarker(QLabel* label, QString& rest, int k);

// Every "&" that marks a mnemonic removed; "&&" stays as two characters.
QString StripAccelerators(const QString& text);

// The next-control references of an owner (1 .. 9). Plain references: the
// controls are expected to live on the owner's form.
class TNextControlHolder
{
public:
    QWidget* MyNextControl(int n) const;
    void SetMyNextControl(int n, QWidget* control);
    const TNextControls& NextControls() const { return FNextControls; }

protected:
    TNextControls FNextControls;
};

class TQVLabel : public QLabel, public TNextControlHolder
{
    Q_OBJECT
public:
    explicit TQVLabel(QWidget* parent = nullptr);
    explicit TQVLabel(const QString& caption, QWidget* parent = nullptr);

    bool MyControl1AtBottom() const { return FControl1AtBottom; }
    void SetMyControl1AtBottom(bool value);
    // Points added to the UI font size.
    int aaa_FontIncSize() const { return FFontIncSize; }
    void Setaaa_FontIncSize(int value);

    // The font size: the UI size plus a positive aaa_FontIncSize.
    void ApplyFont();
    // What every paint does besides drawing: the caption parts and the row.
    void UpdateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCaptionParts();
    void layoutRow();

    bool FControl1AtBottom = false;
    int FFontIncSize = 0;
    bool FFirstPaintDone = false;
};
