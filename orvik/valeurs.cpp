/*
 * Turns raw database values (dates counted in days, reals, scaled currency integers) into fixed,
 * culture-independent text, and writes UTF-8 as JSON strings. The functions share no state and can
 * be called in any order; only the date text relies on a helper, which splits a day count into
 * year, month and day. Results are returned as new strings, except for the JSON writer, which
 * appends to the caller's string so that a document can grow in place.
 */
#include "valeurs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvik {

namespace {

constexpr std::int64_t kMsParJour = 86400000;

// A civil date (proleptic Gregorian) from a count of days.
void dateCivile(std::int64_t joursDepuisEpoque, int& annee, int& mois, int& jour) {
    // Days since 1970-01-01 to year, month, day.
    std::int64_t z = joursDepuisEpoque + 719468;
    // z counts days from 1 March of year 0, so a leap day falls at the end of its year; 146097
    // days make 400 years. Lowering a negative numerator makes the division round down: z = -1
    // gives -146097 / 146097 = -1, which keeps doe within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460, the leap day closing the fourth
    // year, gives (1460 - 1) / 365 = 3 and not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March = 0. Day 31 gives (155 + 2) / 153 = 1, April, and then the
    // day 31 - 155 / 5 + 1 = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    jour = int(doy - (153 * mp + 2) / 5 + 1);
    mois = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next civil
    // year.
    annee = int(y + (mois <= 2 ? 1 : 0));
}

}  // namespace

// Returns an empty string for NaN, infinities and anything beyond three million days; this bound
// also keeps the conversion to integer milliseconds in range.
std::string texteDateHeure(double joursOle) {
    if (!std::isfinite(joursOle) || std::fabs(joursOle) > 3.0e6) return {};
    // As an OLE date becomes a date-time: rounded to the millisecond; a negative value counts its
    // fraction forward from the day it names.
    auto ms = std::int64_t(joursOle * double(kMsParJour) + (joursOle >= 0 ? 0.5 : -0.5));
    // For -1.25 the remainder is -6 h; taking it away twice turns -30 h into -18 h. Rounding down
    // then gives day -1 and 6 h left: 12/29/1899 06:00:00.
    if (ms < 0) ms -= (ms % kMsParJour) * 2;
    // 1899-12-30 is 25569 days before 1970-01-01.
    const std::int64_t jours = ms >= 0 ? ms / kMsParJour : -((-ms + kMsParJour - 1) / kMsParJour);
    const std::int64_t resteMs = ms - jours * kMsParJour;
    int annee = 0, mois = 0, jour = 0;
    dateCivile(jours - 25569, annee, mois, jour);
    // Milliseconds are cut off here, not rounded, so the text never runs ahead into the next
    // second.
    const auto secondes = int(resteMs / 1000);
    char tampon[48];
    std::snprintf(tampon, sizeof tampon, "%02d/%02d/%04d %02d:%02d:%02d", mois, jour, annee, secondes / 3600,
                  secondes / 60 % 60, secondes % 60);
    return tampon;
}

std::string texteReel(double valeur, int chiffres) {
    if (std::isnan(valeur)) return "NaN";
    if (std::isinf(valeur)) return valeur > 0 ? "Infinity" : "-Infinity";
    // Covers negative zero too, which snprintf would write as "-0".
    if (valeur == 0) return "0";
    char tampon[64];
    // %G drops trailing zeros and changes to an exponent once the number needs more than
    // `chiffres` integer digits: with 7, 123456789 gives "1.234568E+08". The decimal separator
    // follows the C locale, which must be one that uses a point.
    std::snprintf(tampon, sizeof tampon, "%.*G", chiffres, valeur);
    return tampon;
}

std::string texteMonnaie(std::int64_t dixMilliemes) {
    const bool negatif = dixMilliemes < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart.
    const std::uint64_t absolu = negatif ? 0 - std::uint64_t(dixMilliemes) : std::uint64_t(dixMilliemes);
    std::string texte = std::to_string(absolu / 10000);
    std::uint64_t fraction = absolu % 10000;
    if (fraction != 0) {
        // `chiffres` remembers the decimal places left, so that leading zeros can be put back:
        // 10050 leaves 50, cut to 5 with 3 places, and is written "1.005".
        int chiffres = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --chiffres;
        }
        std::string f = std::to_string(fraction);
        texte += '.' + std::string(size_t(chiffres) - f.size(), '0') + f;
    }
    return negatif ? '-' + texte : texte;
}

void ajouterJson(std::string& s, std::string_view t) {
    s.push_back('"');
    for (size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    s += "\\\"";
                    break;
                case '\\':
                    s += "\\\\";
                    break;
                case '\n':
                    s += "\\n";
                    break;
                case '\r':
                    s += "\\r";
                    break;
                case '\t':
                    s += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        char u[8];
                        std::snprintf(u, sizeof u, "\\u%04x", c);
                        s += u;
                    } else {
                        s.push_back(char(c));
                    }
            }
            ++i;
            continue;
        }
        // A well-formed multi-byte sequence is copied; anything else becomes U+FFFD.
        size_t n = 0;
        // The smallest code point that needs this length; a lower one is an overlong form. n stays
        // 0 for a stray continuation byte or an impossible lead byte.
        char32_t min = 0;
        if ((c & 0xe0) == 0xc0) {
            n = 2;
            min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            n = 3;
            min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            n = 4;
            min = 0x10000;
        }
        // The length is checked first, so the loop below never reads past the end of t.
        bool bon = n != 0 && i + n <= t.size();
        char32_t cp = n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
        for (size_t k = 1; bon && k < n; ++k) {
            const auto d = static_cast<unsigned char>(t[i + k]);
            if ((d & 0xc0) != 0x80) bon = false;
            cp = cp << 6 | (d & 0x3f);
        }
        // Refuses overlong forms (C0 AF would decode to 2F, below 80), surrogates and values past
        // U+10FFFF.
        if (bon && (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) bon = false;
        if (bon) {
            s.append(t.substr(i, n));
            i += n;
        } else {
            s += "\xef\xbf\xbd";
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // kept. A sequence cut after two of its three bytes gives two replacement characters.
            ++i;
        }
    }
    s.push_back('"');
}

std::string replie(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c >= 'A' && c <= 'Z') {
            r.push_back(char(c + 32));
        } else if (c == 0xc3 && i + 1 < t.size()) {
            // U+00C0..U+00DE (but U+00D7) are the capitals of U+00E0..U+00FE.
            const auto d = static_cast<unsigned char>(t[i + 1]);
            r.push_back(char(c));
            // The second byte alone carries the case: É is C3 89 and é is C3 A9. The length never
            // changes.
            r.push_back(char(d >= 0x80 && d <= 0x9e && d != 0x97 ? d + 0x20 : d));
            ++i;
        } else {
            r.push_back(char(c));
        }
    }
    return r;
}

}  // namespace orvik
