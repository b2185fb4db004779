#pragma once
// What the closing history and its detail share: the number and date texts, the sign and colour of
// a difference, the colours of the amount lines in both themes, and a one-line label cut with "…".

#include "platform/montant.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QString>

#include <optional>

namespace arretecran {

// "+" before a difference of zero or more; a negative one keeps its minus.
QString signe(const QString& texte, const Montant& ecart);

// The named colours of the amount lines, lighter in the dark theme (core/theme/feuilles/teintes_caisse.h).
enum class Teinte { indigo, vert, vertFonce, rouge, sarcelle, orange, brun, orangeFonce, rose, violet, bleu };
Teinte teinteEcart(const Montant& ecart);   // green from zero up, red below
QColor couleurEcart(const Montant& ecart);  // its colour in the theme in force, for painting
QColor teinte(Teinte t);
// A label's text in that colour, by the sheet (so a theme change restyles it); none: the text's colour.
void teinter(QWidget* w, std::optional<Teinte> t);

// A label on one line whose text is cut with "…" when it is wider than the label.
class EtiquetteCoupee : public QLabel {
public:
    explicit EtiquetteCoupee(const QString& texte, QWidget* parent = nullptr);
    void definirTexte(const QString& texte);
    const QString& texteComplet() const { return complet_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void couper();
    QString complet_;
};

}  // namespace arretecran
