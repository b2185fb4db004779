#include "screens/caisse/formats_arret.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace arretecran {

QString nf(const Montant& m) { return Formatters::montant(double(m.arrondiUnites())); }

QString signe(const QString& texte, const Montant& ecart) {
    return ecart.estNegatif() ? texte : QStringLiteral("+") + texte;
}

QColor couleurEcart(const Montant& ecart) { return teinte(ecart.estNegatif() ? Teinte::rouge : Teinte::vert); }

QColor teinte(Teinte t) {
    const bool s = AppTheme::estSombre();
    switch (t) {
        case Teinte::indigo:
            return s ? QColor(0x9F, 0xA8, 0xDA) : QColor(0x39, 0x49, 0xAB);
        case Teinte::vert:
            return s ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32);
        case Teinte::vertFonce:
            return s ? QColor(0xA5, 0xD6, 0xA7) : QColor(0x1B, 0x5E, 0x20);
        case Teinte::rouge:
            return s ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28);
        case Teinte::sarcelle:
            return s ? QColor(0x80, 0xCB, 0xC4) : QColor(0x00, 0x79, 0x6B);
        case Teinte::orange:
            return s ? QColor(0xFF, 0xCC, 0x80) : QColor(0xEF, 0x6C, 0x00);
        case Teinte::brun:
            return s ? QColor(0xBC, 0xAA, 0xA4) : QColor(0x6D, 0x4C, 0x41);
        case Teinte::orangeFonce:
            return s ? QColor(0xFF, 0xAB, 0x91) : QColor(0xD8, 0x43, 0x15);
        case Teinte::rose:
            return s ? QColor(0xF4, 0x8F, 0xB1) : QColor(0xC2, 0x18, 0x5B);
        case Teinte::violet:
            return s ? QColor(0xCE, 0x93, 0xD8) : QColor(0x7B, 0x1F, 0xA2);
        case Teinte::bleu:
            return s ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
    }
    return {};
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

QSize EtiquetteCoupee::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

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
