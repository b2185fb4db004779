#include "core/utils/bornes_saisie.h"

#include "platform/caracteres_controle.h"
#include "core/utils/formatters.h"

#include <cmath>

namespace bornes {

namespace {

// Grouped by three with no-break spaces, so that the figure never breaks over two lines.
QString groupe(qint64 n) { return grouperMilliers(n, QChar(0x00A0)); }

}  // namespace

std::optional<QString> refusMontant(const QString& champ, const Montant& m, int precision) {
    const Montant max = Montant::maximumColonne(precision);
    if (m.abs() <= max) return std::nullopt;
    // The whole units shown: the field's own figure, never rounded up past the column.
    return champ + QStringLiteral(" : montant trop grand (maximum ") + groupe(max.enCentimes() / 100) +
           QStringLiteral("\u00A0FCFA).");
}

std::optional<QString> refusQuantite(const QString& champ, const Quantite& q, int precision) {
    const Quantite max = Quantite::maximumColonne(precision);
    if (q <= max && -q <= max) return std::nullopt;
    return champ + QStringLiteral(" : quantité trop grande (maximum ") + groupe(max.enMilliemes() / 1000) +
           QStringLiteral(").");
}

std::optional<QString> refusNombre(const QString& champ, double v, int precision, int decimales) {
    qint64 entiers = 1;
    for (int k = 0; k < chiffresEntiers(precision, decimales); ++k) entiers *= 10;
    // The column rounds to its decimals: what rounds up to the next whole power of ten does not fit.
    double pas = 0.5;
    for (int k = 0; k < decimales; ++k) pas /= 10;
    if (std::isfinite(v) && std::abs(v) < double(entiers) - pas) return std::nullopt;
    return champ + QStringLiteral(" : nombre trop grand (maximum ") + groupe(entiers - 1) + QStringLiteral(").");
}

std::optional<QString> refusTexte(const QString& champ, const QString& texte, int longueur) {
    // The server counts characters, not UTF-16 units: a character beyond the basic plane is one.
    if (texte.toUcs4().size() <= longueur) return std::nullopt;
    return champ + QStringLiteral(" : texte trop long (%1 caractères au plus).").arg(longueur);
}

std::optional<QString> refusControle(const QString& champ, QStringView texte) {
    const std::optional<char32_t> c = controle::premier(texte);
    if (!c) return std::nullopt;
    return champ + QStringLiteral(" : caractère de contrôle interdit (%1).").arg(controle::nomCodePoint(*c));
}

}  // namespace bornes
