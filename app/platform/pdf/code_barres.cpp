/*
 * Turns data into a barcode block. zint encodes once, in the constructor, and its rectangles and
 * strings are copied into lists in zint's own units, so measuring and drawing need no further call
 * to it. The measuring methods and dessiner take the size in points from tailleSymbole, which
 * keeps the room reserved equal to the room painted. dessiner then scales the stored shapes to
 * that size. EAN-13 takes a path of its own, since its digits belong to the symbol, while Code 128
 * and QR set their text separately below.
 */
#include "platform/pdf/code_barres.h"

#include "platform/erreurs.h"
#include "platform/pdf/zint_fonctions.h"

#include <algorithm>
#include <memory>

namespace pdf {

namespace {

QString nomSymbologie(Symbologie s) {
    switch (s) {
        case Symbologie::Code128:
            return QStringLiteral("Code 128");
        case Symbologie::Ean13:
            return QStringLiteral("EAN-13");
        case Symbologie::Qr:
            return QStringLiteral("QR");
    }
    return {};
}

}  // namespace

CodeBarres::CodeBarres(Symbologie symbologie, QString donnees, OptionsCodeBarres options)
    : symbologie_(symbologie), donnees_(std::move(donnees)), options_(std::move(options)) {
    SymboleZint z;
    if (!z.s)
        throw ErreurMetier(QStringLiteral("Code %1 impossible : mémoire insuffisante").arg(nomSymbologie(symbologie_)));
    zint_symbol* s = z.s;
    // Tells zint that the input is UTF-8, which must match the toUtf8 conversion below.
    s->input_mode = UNICODE_MODE;
    // zint's own text is off because dessiner sets the data itself, in the caller's style. EAN-13
    // turns it back on to learn where its digits go.
    s->show_hrt = 0;
    switch (symbologie_) {
        case Symbologie::Code128:
            s->symbology = BARCODE_CODE128;
            break;
        case Symbologie::Ean13:
            s->symbology = BARCODE_EANX;
            s->show_hrt = options_.texte ? 1 : 0;
            break;
        case Symbologie::Qr:
            s->symbology = BARCODE_QRCODE;
            s->option_1 = std::clamp(options_.correctionQr, 1, 4);
            break;
    }
    const QByteArray utf8 = donnees_.toUtf8();
    if (symbologie_ == Symbologie::Ean13) {
        // zint also takes add-ons and shorter EAN-8 codes: a till label is 12 digits, or 13 with its check digit.
        const bool chiffres = std::all_of(utf8.begin(), utf8.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        // An empty string passes the digit test, as all_of holds for no characters, and is refused
        // here by its length. The emptiness test further down therefore matters to Code 128 and
        // QR.
        if (!chiffres || (utf8.size() != 12 && utf8.size() != 13))
            throw ErreurMetier(
                QStringLiteral("Code EAN-13 invalide : « %1 » (12 ou 13 chiffres attendus)").arg(donnees_));
    }
    if (utf8.isEmpty())
        throw ErreurMetier(QStringLiteral("Code %1 impossible : aucune donnée").arg(nomSymbologie(symbologie_)));
    const FonctionsZint& zint = fonctionsZint();
    int rc = zint.encoder(s, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Codes below ZINT_ERROR are success or warnings and are let through. The trace fills
    // `s->vector`, so it runs after a successful encoding.
    if (rc < ZINT_ERROR) rc = zint.tracer(s, 0);
    if (rc >= ZINT_ERROR || !s->vector) {
        throw ErreurMetier(QStringLiteral("Code %1 impossible pour « %2 » : %3")
                               .arg(nomSymbologie(symbologie_), donnees_, QString::fromUtf8(s->errtxt)));
    }
    if (symbologie_ == Symbologie::Ean13) {
        // EAN keeps its proportions (the digits sit between the guard bars): the bars' height is
        // asked of zint in modules of the final width, and the whole symbol is scaled evenly.
        const double largeur = options_.largeur > 0 ? options_.largeur : s->vector->width;
        const double echelle = largeur / s->vector->width;
        s->height = float(std::max(1.0, options_.hauteur / echelle));
        // This trace rebuilds `s->vector` for the new height: sizes and shapes have to be read
        // after it, and no pointer from the first trace may be kept.
        rc = zint.tracer(s, 0);
        if (rc >= ZINT_ERROR || !s->vector)
            throw ErreurMetier(
                QStringLiteral("Code EAN-13 impossible pour « %1 » : %2").arg(donnees_, QString::fromUtf8(s->errtxt)));
    }
    largeurModules_ = s->vector->width;
    hauteurModules_ = s->vector->height;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue;  // only ink: foreground and black
        barres_.push_back(QRectF(r->x, r->y, r->width, r->height));
    }
    for (const zint_vector_string* t = s->vector->strings; t; t = t->next) {
        chaines_.push_back({QPointF(t->x, t->y), t->fsize,
                            QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length), t->halign});
    }
}

// A `largeurDispo` of 0 means no limit. Narrowing acts differently by symbology: a QR stays
// square, EAN-13 loses height in proportion (100 by 60 modules in 50 points gives 50 by 30), and
// Code 128 keeps its full bar height.
QSizeF CodeBarres::tailleSymbole(double largeurDispo) const {
    double w = options_.largeur;
    if (symbologie_ == Symbologie::Qr) {
        // `hauteur` defaults to 30, so a QR with no size set is 30 points wide; two points per
        // module applies when `hauteur` is 0 or less too.
        if (w <= 0) w = options_.hauteur > 0 ? options_.hauteur : 2 * largeurModules_;
        if (largeurDispo > 0) w = std::min(w, largeurDispo);
        return {w, w};
    }
    if (w <= 0) w = largeurModules_;
    if (largeurDispo > 0 && w > largeurDispo) w = largeurDispo;
    if (symbologie_ == Symbologie::Ean13) return {w, hauteurModules_ * w / largeurModules_};
    return {w, options_.hauteur};
}

double CodeBarres::hauteurTexte(Contexte& c, double largeur) const {
    // EAN digits are part of the symbol itself.
    if (!options_.texte || symbologie_ == Symbologie::Ean13) return 0;
    // Composed in the full width given, not the symbol's, so a text longer than narrow bars can
    // use the room on both sides.
    return options_.ecartTexte + composer(c, donnees_, *options_.texte, largeur).hauteur();
}

double CodeBarres::hauteur(Contexte& c, double largeur) const {
    return tailleSymbole(largeur).height() + hauteurTexte(c, largeur);
}

double CodeBarres::largeurNaturelle(Contexte& c) const {
    double w = tailleSymbole(0).width();
    if (options_.texte && symbologie_ != Symbologie::Ean13) w = std::max(w, largeurTexte(c, donnees_, *options_.texte));
    return w;
}

// The scales are separate because Code 128 stretches its width and height independently. For
// EAN-13 both come out equal, which lets `sx` size the digits as well.
void CodeBarres::dessiner(Peintre& p, const QRectF& zone) const {
    const QSizeF t = tailleSymbole(zone.width());
    double x = zone.left();
    if (options_.alignement == Alignement::Centre) x += (zone.width() - t.width()) / 2;
    if (options_.alignement == Alignement::Droite) x = zone.right() - t.width();
    const double y = zone.top();
    const double sx = t.width() / largeurModules_;
    const double sy = t.height() / hauteurModules_;
    for (const QRectF& b : barres_)
        p.rectangle(QRectF(x + b.x() * sx, y + b.y() * sy, b.width() * sx, b.height() * sy), options_.couleur);
    if (!options_.texte) return;
    if (symbologie_ == Symbologie::Ean13) {
        for (const Chaine& ch : chaines_) {
            // The caller's style gives the look, but zint's size replaces its own so the digits
            // fit their places. Left alignment is forced because `gauche` is already worked out as
            // the text's starting edge.
            Style s = options_.texte->surUneLigne().aligne(Alignement::Gauche);
            s.taille = ch.taille * sx;
            const double w = largeurTexte(p.contexte(), ch.texte, s);
            double gauche = x + ch.position.x() * sx;
            // Moves from zint's anchor to the left edge: with the anchor at 100 and a text 20
            // wide, centred starts at 90, right-aligned at 80, left-aligned at 100.
            if (ch.alignement == 0) gauche -= w / 2;
            if (ch.alignement == 2) gauche -= w;
            const Composition comp = composer(p.contexte(), ch.texte, s, w + 1);
            const double base = y + ch.position.y() * sy;
            // zint gives a base line while the painter wants a rectangle, hence the ascent taken
            // off. The extra point of width is slack against rounding, so a text measured at `w`
            // still fits on its line.
            p.composition(QRectF(gauche, base - comp.ascendante, w + 1, comp.hauteur()), comp, s);
        }
        return;
    }
    const double haut = y + t.height() + options_.ecartTexte;
    // The height is held at 0 or more, in case the zone ends above the text.
    p.texte(QRectF(zone.left(), haut, zone.width(), std::max(0.0, zone.bottom() - haut)), donnees_,
            options_.texte->aligne(options_.alignement));
}

// Encoding happens here, so bad data throws while the document is being built, not while it is
// drawn.
Bloc codeBarres(Symbologie symbologie, const QString& donnees, const OptionsCodeBarres& options) {
    return std::make_shared<CodeBarres>(symbologie, donnees, options);
}

}  // namespace pdf
