/*
 * Turns a zip package into rows of cell texts, one part after another. The package's own
 * relationships name the workbook part, the workbook gives the first sheet's relationship id, and
 * the workbook's relationships turn that id into a part path. The shared strings are loaded before
 * the sheet, because its cells point into them by index. lirePartie brings out each part whole,
 * then a Lecteur walks it forward with a single cursor, so nested loops each read on to their own
 * end tag. Failures leave as a ClasseurIllisible thrown by refuser.
 */
#include "platform/xlsx/classeur_xlsx.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace xlsx {

namespace {

const QString kNsRelations = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

[[noreturn]] void refuser(const QString& pourquoi) { throw ClasseurIllisible(pourquoi); }

struct FermerZip {
    // The archive is opened read-only, so it is closed by discarding: nothing is ever written
    // back. Being owned by a Zip, it is also closed when refuser throws halfway.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, FermerZip>;

// One part of the package, decompressed within the limit; nothing when the package has no such part.
std::optional<QByteArray> lirePartie(zip_t* z, const QString& nom, qint64 limite) {
    const QByteArray n = nom.toUtf8();
    zip_int64_t index = zip_name_locate(z, n.constData(), 0);
    // The exact name wins; case is ignored only when that finds nothing, so two entries differing
    // by case alone are still told apart.
    if (index < 0) index = zip_name_locate(z, n.constData(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(index), 0, &st) != 0)
        refuser(QStringLiteral("archive endommagée (%1)").arg(nom));
    // Refuses early, before anything is decompressed, when the directory gives a size. Without the
    // ZIP_STAT_SIZE flag the field means nothing, and the loop below is left to apply the limit.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limite))
        refuser(QStringLiteral("le classeur est trop volumineux (%1)").arg(nom));
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
    if (!f) refuser(QStringLiteral("archive endommagée (%1)").arg(nom));
    QByteArray donnees;
    char tampon[65536];
    for (;;) {
        const zip_int64_t lu = zip_fread(f, tampon, sizeof tampon);
        if (lu < 0) {
            // `f` is a plain pointer that no destructor closes, so each refusal inside the loop
            // has to close it before throwing.
            zip_fclose(f);
            refuser(QStringLiteral("archive endommagée (%1)").arg(nom));
        }
        if (lu == 0) break;
        // The size in the directory may lie: the limit holds on what actually comes out.
        if (donnees.size() + lu > limite) {
            zip_fclose(f);
            refuser(QStringLiteral("le classeur est trop volumineux (%1)").arg(nom));
        }
        donnees.append(tampon, qsizetype(lu));
    }
    zip_fclose(f);
    return donnees;
}

// A reader that refuses any document type declaration (no entity can be declared, so none expands).
class Lecteur {
public:
    Lecteur(const QByteArray& donnees, QString partie) : x_(donnees), partie_(std::move(partie)) {}

    // Every loop over a part moves this same cursor: a token read by an inner loop is not seen
    // again by the outer one.
    bool suivant() {
        if (x_.atEnd()) return false;
        const auto t = x_.readNext();
        if (t == QXmlStreamReader::DTD) refuser(QStringLiteral("déclaration de type refusée dans %1").arg(partie_));
        if (t == QXmlStreamReader::Invalid) {
            if (x_.error() == QXmlStreamReader::PrematureEndOfDocumentError && x_.atEnd()) return false;
            refuser(QStringLiteral("XML invalide dans %1 : %2").arg(partie_, x_.errorString()));
        }
        return true;
    }
    QXmlStreamReader& x() { return x_; }
    bool debut(QStringView nom) const { return x_.isStartElement() && x_.name() == nom; }
    bool fin(QStringView nom) const { return x_.isEndElement() && x_.name() == nom; }
    // The text of the current element, its children's texts included.
    QString texte() {
        QString t;
        // Starts at 1 for the element already entered, and leaves the cursor on its end tag. In
        // <t>ab</t> the text is taken, then the end tag brings the depth to 0 and stops the loop.
        int profondeur = 1;
        while (profondeur > 0 && suivant()) {
            if (x_.isStartElement())
                ++profondeur;
            else if (x_.isEndElement())
                --profondeur;
            else if (x_.isCharacters())
                t += x_.text();
        }
        return t;
    }

private:
    QXmlStreamReader x_;
    QString partie_;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relationsDe(const QString& partie) {
    // Without a slash `i` is -1, so the folder is empty and the whole name is kept. An empty
    // `partie` therefore gives "_rels/.rels", the relationships of the package itself.
    const int i = partie.lastIndexOf(QLatin1Char('/'));
    return partie.left(i + 1) + QStringLiteral("_rels/") + partie.mid(i + 1) + QStringLiteral(".rels");
}

// A relationship's target, relative to the folder of the part that names it, as a package path.
QString resoudre(const QString& source, const QString& cible) {
    QStringList segments;
    // A leading slash counts from the package root; otherwise the path starts from the source
    // without its file name. From "xl/workbook.xml", "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml" and "../a.xml" gives "a.xml".
    if (!cible.startsWith(QLatin1Char('/'))) {
        segments = source.split(QLatin1Char('/'));
        segments.removeLast();
    }
    for (const QString& s : cible.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (s == QLatin1String(".")) continue;
        if (s == QLatin1String("..")) {
            if (!segments.isEmpty()) segments.removeLast();
            continue;
        }
        segments << s;
    }
    return segments.join(QLatin1Char('/'));
}

// `cible` is already a full package path, resolved by relations(), and can go to lirePartie as it
// is.
struct Relation {
    QString type;
    QString cible;
};

// The relationships of `partie` by id. A package without that .rels part gives an empty table, not
// an error: the callers decide whether they can do without. If an id is repeated, the last one
// stays.
QHash<QString, Relation> relations(zip_t* z, const QString& partie, const Limites& lim) {
    QHash<QString, Relation> r;
    const QString nom = relationsDe(partie);
    const auto donnees = lirePartie(z, nom, lim.taillePartie);
    if (!donnees) return r;
    Lecteur l(*donnees, nom);
    while (l.suivant()) {
        if (!l.debut(u"Relationship")) continue;
        const auto a = l.x().attributes();
        // An external target lies outside the package, so it can't be read as a part.
        if (a.value(QLatin1String("TargetMode")) == u"External") continue;
        r.insert(
            a.value(QLatin1String("Id")).toString(),
            {a.value(QLatin1String("Type")).toString(), resoudre(partie, a.value(QLatin1String("Target")).toString())});
    }
    return r;
}

// The type is matched by its ending only, so the namespace address before it may vary. With no
// such relationship the usual path is tried, and the caller refuses the file if nothing is there.
QString partieDuClasseur(zip_t* z, const Limites& lim) {
    for (const Relation& r : relations(z, QString(), lim))
        if (r.type.endsWith(QLatin1String("/officeDocument"))) return r.cible;
    return QStringLiteral("xl/workbook.xml");
}

// The relationship id of the first sheet listed by the workbook.
QString idPremiereFeuille(const QByteArray& classeur, const QString& partie) {
    Lecteur l(classeur, partie);
    while (l.suivant()) {
        if (!l.debut(u"sheet")) continue;
        const auto a = l.x().attributes();
        // The sheet's other attributes, such as name and sheetId, are passed over. The prefix test
        // also accepts an "r:id" whose prefix is bound to a different namespace address.
        for (const QXmlStreamAttribute& at : a)
            if (at.name() == u"id" && (at.namespaceUri() == kNsRelations || at.prefix() == u"r"))
                return at.value().toString();
        refuser(QStringLiteral("feuille sans référence dans %1").arg(partie));
    }
    refuser(QStringLiteral("le classeur ne contient aucune feuille"));
}

// Cells refer to these texts by position, so each <si> adds exactly one entry, even an empty one;
// skipping one would shift all those after it. Formatted runs are joined: "ab" and "cd" in two <t>
// give "abcd".
QStringList chainesPartagees(const QByteArray& donnees, const QString& partie) {
    QStringList chaines;
    Lecteur l(donnees, partie);
    while (l.suivant()) {
        if (!l.debut(u"si")) continue;
        QString t;
        while (l.suivant() && !l.fin(u"si")) {
            if (l.debut(u"rPh")) {  // phonetic reading: not part of the text
                // Reads up to the end of the phonetic block, so that the <t> inside it never
                // reaches the test below.
                l.texte();
                continue;
            }
            if (l.debut(u"t")) t += l.texte();
        }
        chaines << t;
    }
    return chaines;
}

// The shortest decimal text of a stored number, rounded to the 15 digits a spreadsheet shows.
QString texteNombre(const QString& v) {
    bool ok = false;
    double d = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return v;
    d = QString::number(d, 'g', 15).toDouble();
    // Negative zero also equals 0 and so loses its sign here.
    if (d == 0) return QStringLiteral("0");
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// Letters count as digits from 1 to 26, with no zero: "AB12" goes 1, then 1 * 26 + 2 = 28, less
// one is 27. The first character that isn't a letter ends the column.
int colonneDeReference(QStringView reference) {
    int c = 0;
    int lettres = 0;
    for (QChar ch : reference) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        c = c * 26 + (u - u'A' + 1);
        // Three letters give 18278 at most; stopping there keeps a long run of letters from
        // overflowing the int.
        if (++lettres > 3) return -1;
    }
    return lettres == 0 ? -1 : c - 1;
}

QList<LigneClasseur> lirePremiereFeuille(const QString& chemin, const Limites& lim) {
    const QFileInfo info(chemin);
    if (!info.isFile()) refuser(QStringLiteral("fichier introuvable"));
    if (info.size() > lim.tailleFichier) refuser(QStringLiteral("le classeur est trop volumineux"));
    int erreur = 0;
    Zip z(zip_open(QFile::encodeName(chemin).constData(), ZIP_RDONLY, &erreur));
    if (!z) refuser(QStringLiteral("ce n'est pas un classeur .xlsx lisible"));

    const QString partieClasseur = partieDuClasseur(z.get(), lim);
    const auto classeur = lirePartie(z.get(), partieClasseur, lim.taillePartie);
    if (!classeur) refuser(QStringLiteral("ce n'est pas un classeur .xlsx (classeur absent)"));
    const QString idFeuille = idPremiereFeuille(*classeur, partieClasseur);
    const auto rels = relations(z.get(), partieClasseur, lim);
    // Points into `rels`, which must stay alive and unchanged until the sheet has been read.
    const auto feuilleRel = rels.constFind(idFeuille);
    if (feuilleRel == rels.constEnd()) refuser(QStringLiteral("la première feuille est introuvable"));

    QStringList partagees;
    QString partieChaines;
    for (const Relation& r : rels)
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) partieChaines = r.cible;
    if (partieChaines.isEmpty()) partieChaines = resoudre(partieClasseur, QStringLiteral("sharedStrings.xml"));
    // A missing table is no error in itself: only a cell that refers to it is refused, further
    // down.
    if (const auto d = lirePartie(z.get(), partieChaines, lim.taillePartie))
        partagees = chainesPartagees(*d, partieChaines);

    const auto feuille = lirePartie(z.get(), feuilleRel->cible, lim.taillePartie);
    if (!feuille) refuser(QStringLiteral("la première feuille est introuvable (%1)").arg(feuilleRel->cible));

    QList<LigneClasseur> lignes;
    Lecteur l(*feuille, feuilleRel->cible);
    int numero = 0;
    qint64 cellules = 0;  // kept so far, the empty ones that fill a row included
    while (l.suivant()) {
        if (!l.debut(u"row")) continue;
        bool ok = false;
        const int r = l.x().attributes().value(QLatin1String("r")).toInt(&ok);
        // Row numbers only grow: after row 5, r="9" gives 9, while r="3" or no number at all gives
        // 6.
        numero = ok && r > numero ? r : numero + 1;
        if (numero > lim.lignes) refuser(QStringLiteral("la feuille a trop de lignes"));
        LigneClasseur ligne{numero, {}};
        int colonne = -1;
        while (l.suivant() && !l.fin(u"row")) {
            if (!l.debut(u"c")) continue;
            const auto a = l.x().attributes();
            const int c = colonneDeReference(a.value(QLatin1String("r")));
            // A cell without a usable reference takes the column after the previous cell, the
            // first one column 0 since `colonne` starts at -1.
            colonne = c >= 0 ? c : colonne + 1;
            if (colonne >= lim.colonnes)
                refuser(QStringLiteral("la feuille a trop de colonnes (ligne %1 : %2 au plus)")
                            .arg(numero)
                            .arg(lim.colonnes));
            const QString type = a.value(QLatin1String("t")).toString();
            QString valeur;
            QString enLigne;
            bool aValeur = false;
            while (l.suivant() && !l.fin(u"c")) {
                if (l.debut(u"v")) {
                    valeur = l.texte();
                    aValeur = true;
                } else if (l.debut(u"is")) {
                    while (l.suivant() && !l.fin(u"is")) {
                        if (l.debut(u"rPh"))
                            l.texte();
                        else if (l.debut(u"t"))
                            enLigne += l.texte();
                    }
                    aValeur = true;
                }
            }
            // A cell with no value, one that only carries a format for instance, is not stored,
            // but `colonne` has already moved, so a following cell without a reference keeps its
            // place.
            if (!aValeur) continue;
            QString texte;
            if (type == u"s") {
                bool okIndex = false;
                const int i = valeur.trimmed().toInt(&okIndex);
                if (!okIndex || i < 0 || i >= partagees.size())
                    refuser(QStringLiteral("chaîne partagée introuvable (ligne %1)").arg(numero));
                texte = partagees.at(i);
            } else if (type == u"inlineStr") {
                texte = enLigne;
            } else if (type == u"b") {
                texte = valeur.trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == u"str" || type == u"e" || type == u"d") {
                texte = valeur;
            } else {
                texte = texteNombre(valeur);
            }
            // The row grows only when a cell lies beyond its end, and the limit is checked before
            // the memory is taken. A first cell in D counts 4 cells, three of them empty; one in B
            // after it counts none.
            if (colonne >= ligne.cellules.size()) {
                cellules += colonne + 1 - ligne.cellules.size();
                if (cellules > lim.cellules)
                    refuser(QStringLiteral("la feuille a trop de cellules (%1 au plus)")
                                .arg(QLocale(QLocale::French).toString(lim.cellules)));
                ligne.cellules.resize(colonne + 1);
            }
            ligne.cellules[colonne] = texte;
        }
        // An empty row is left out but has used its number, so gaps between rows show in `numero`.
        if (!ligne.cellules.isEmpty()) lignes << ligne;
    }
    return lignes;
}

}  // namespace xlsx
