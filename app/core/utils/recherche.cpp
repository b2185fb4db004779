/*
 * Matches texts through a folded key, computed the same way for both sides. Decomposition has to
 * come first: it splits an accented letter into its base letter and separate marks, which the loop
 * then drops.
 */
#include "core/utils/recherche.h"

namespace recherche {

QString cle(const QString& texte) {
    const QString decompose = texte.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decompose.size());
    for (const QChar c : decompose) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        // Decomposition leaves these ligatures whole, so they are spelt out here. Capitals give
        // small letters, as case folding does in the default branch: "Œuf" becomes "oeuf".
        switch (c.unicode()) {
            case 0x0153:
                r += QLatin1String("oe");
                break;  // œ
            case 0x0152:
                r += QLatin1String("oe");
                break;  // Œ
            case 0x00E6:
                r += QLatin1String("ae");
                break;  // æ
            case 0x00C6:
                r += QLatin1String("ae");
                break;  // Æ
            case 0x2019:
                r += QLatin1Char('\'');
                break;  // typographic apostrophe
            default:
                r += c.toCaseFolded();
        }
    }
    return r;
}

bool contient(const QString& texte, const QString& cherche) {
    return cherche.isEmpty() || cle(texte).contains(cle(cherche));
}

}  // namespace recherche
