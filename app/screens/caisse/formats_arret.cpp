/*
 * Gives the amounts of the closing screens their sign and colour, and cuts long names to one line.
 * A Teinte is an index into teintesCaisse(), read either as a colour for painting in the theme in
 * force or as a name set on the widget for the style sheet to match. The label keeps its whole
 * text apart from the text shown and cuts it again when its text, width, font or style changes.
 */
#include "screens/caisse/formats_arret.h"

#include "core/theme/app_theme.h"
#include "core/theme/feuilles/teintes_caisse.h"
#include "core/widgets/apparence.h"
#include "core/utils/formatters.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QVariant>

namespace arretecran {

QString signe(const QString& texte, const Montant& ecart) {
    return ecart.estNegatif() ? texte : QStringLiteral("+") + texte;
}

Teinte teinteEcart(const Montant& ecart) { return ecart.estNegatif() ? Teinte::rouge : Teinte::vert; }

QColor couleurEcart(const Montant& ecart) { return teinte(teinteEcart(ecart)); }

QColor teinte(Teinte t) {
    const feuilles::TeinteCaisse& c = feuilles::teintesCaisse().at(std::size_t(t));
    return AppTheme::estSombre() ? c.sombre : c.clair;
}

void teinter(QWidget* w, std::optional<Teinte> t) {
    apparence::proprieteStyle(
        w, "teinteCaisse",
        t ? QVariant(QString::fromLatin1(feuilles::teintesCaisse().at(std::size_t(*t)).nom)) : QVariant());
}

EtiquetteCoupee::EtiquetteCoupee(const QString& texte, QWidget* parent) : QLabel(parent), complet_(texte) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(texte);
    couper();
}

void EtiquetteCoupee::definirTexte(const QString& texte) {
    complet_ = texte;
    setToolTip(texte);
    couper();
}

// No minimum width, so a layout can shrink the label below its text.
QSize EtiquetteCoupee::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

// Measured on the whole text: measured on the cut one, a label once narrowed would not ask for its
// width back.
QSize EtiquetteCoupee::sizeHint() const {
    return {fontMetrics().horizontalAdvance(complet_) + 2, QLabel::sizeHint().height()};
}

void EtiquetteCoupee::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    couper();
}

void EtiquetteCoupee::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) couper();
}

void EtiquetteCoupee::couper() { setText(fontMetrics().elidedText(complet_, Qt::ElideRight, std::max(0, width()))); }

}  // namespace arretecran
