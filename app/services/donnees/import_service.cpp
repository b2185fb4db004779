#include "services/donnees/import_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "platform/xlsx/classeur_xlsx.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/donnees/export_service.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <iterator>
#include <memory>
#include <utility>

namespace {

constexpr qint64 kTailleCsvMax = 100LL * 1024 * 1024;

// The records of a text, cut at the line feeds that stand outside a quoted field (a field that opens
// with a double quote may hold line breaks); a "\r" before the line feed goes with it.
QList<QStringView> lignesLogiques(QStringView t) {
    QList<QStringView> lignes;
    qsizetype debut = 0;
    bool entreGuillemets = false;
    bool debutDeChamp = true;
    qsizetype ouverture = -1;
    auto couper = [&](qsizetype fin) {
        qsizetype f = fin;
        if (f > debut && t[f - 1] == QLatin1Char('\r')) --f;
        lignes << t.mid(debut, f - debut);
        debut = fin + 1;
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (entreGuillemets) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('"'))
                    ++i;
                else
                    entreGuillemets = false;
            }
            continue;
        }
        if (c == QLatin1Char('"') && debutDeChamp) {
            entreGuillemets = true;
            ouverture = debut;
            debutDeChamp = false;
        } else if (c == QLatin1Char('\n')) {
            couper(i);
            debutDeChamp = true;
        } else if (c == QLatin1Char(';')) {
            debutDeChamp = true;
        } else if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) {
            debutDeChamp = false;
        }
    }
    if (entreGuillemets) {
        // A quote never closed: rather than swallow the rest of the file, its lines stay lines.
        debut = ouverture;
        for (qsizetype i = debut; i < t.size(); ++i)
            if (t[i] == QLatin1Char('\n')) couper(i);
    }
    if (debut < t.size()) couper(t.size());
    return lignes;
}

ImportService::Enregistrement enregistrementLu(const QStringList& entetes, const QStringList& champs) {
    ImportService::Enregistrement e;
    e.reserve(entetes.size());
    for (qsizetype j = 0; j < entetes.size(); ++j)
        e.insert(entetes.at(j), j < champs.size() ? champs.at(j) : QString());
    return e;
}

// A file as read: its headers (trimmed) and each record's fields by position, in file order. The
// import reads its fields through the headers' positions rather than a map per record.
struct TableLue {
    QStringList entetes;
    QList<QStringList> lignes;
};

TableLue lireTableCsv(const QByteArray& contenu) {
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = decodeur.decode(contenu);
    if (decodeur.hasError())
        throw ErreurMetier(QStringLiteral("le fichier n'est pas en UTF-8 (enregistrez-le au format « CSV UTF-8 »)."));
    if (texte.startsWith(QChar(0xFEFF))) texte.remove(0, 1);
    const QList<QStringView> lignes = lignesLogiques(texte);
    TableLue t;
    if (lignes.size() < 2) return t;
    t.entetes = ImportService::splitLigne(lignes.first());
    for (QString& e : t.entetes) e = e.trimmed();
    t.lignes.reserve(lignes.size() - 1);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QStringView l = lignes.at(i).trimmed();
        if (l.isEmpty()) continue;
        t.lignes << ImportService::splitLigne(l);
    }
    return t;
}

QList<ImportService::Enregistrement> enregistrements(const TableLue& t) {
    QList<ImportService::Enregistrement> resultat;
    resultat.reserve(t.lignes.size());
    for (const QStringList& l : t.lignes) resultat << enregistrementLu(t.entetes, l);
    return resultat;
}

// A cell's value: trimmed, without the apostrophe the export puts before a text a spreadsheet would
// run; empty when nothing is left.
QString valeurCellule(const QString& brut) {
    const QString t = brut.trimmed();
    if (t.startsWith(QLatin1Char('\'')) && ExportService::luCommeFormule(QStringView(t).mid(1))) return t.mid(1);
    return t;
}

}  // namespace

struct ImportService::Cible {
    struct Champ {
        const char* colonne;
        const char* parametre;
        QStringList entetes;
        bool nombre;
        bool nulSiVide;  // a column whose default is NULL stays NULL for an empty cell
        QString defaut;
        bool nom = false;  // a name: no control character
    };
    const char* operation;
    QString table;
    QList<Champ> champs;  // the name first
};

namespace {
using Champ = ImportService::Cible::Champ;
QStringList entetesDe(const char* a, const char* b) { return {QString::fromUtf8(a), QString::fromUtf8(b)}; }
Champ champTexte(const char* colonne, const char* a, const char* b, bool nulSiVide = false,
                 const QString& defaut = {}) {
    return {colonne, colonne, entetesDe(a, b), false, nulSiVide, defaut};
}
Champ champNom(const char* colonne, const char* a, const char* b) {
    return {colonne, colonne, entetesDe(a, b), false, false, {}, true};
}
Champ champNombre(const char* colonne, const char* parametre, const char* a) {
    return {colonne, parametre, entetesDe(a, colonne), true, false, {}};
}
}  // namespace

namespace {

// A record ready to be written: its line in the file, the id it gives, its values in the order of the
// target's fields.
struct LigneImport {
    int numero;
    std::optional<qint64> id;
    QList<SqlValeur> valeurs;
};

// Where the fields of a target stand in a file: for each field, the positions of its headers in
// their order of preference (a header found twice counts at its last position); -1 for a header the
// file lacks.
class Colonnes {
public:
    Colonnes(const ImportService::Cible& cible, const QStringList& entetes) {
        QHash<QString, qsizetype> position;
        for (qsizetype j = 0; j < entetes.size(); ++j) position.insert(entetes.at(j), j);
        auto positions = [&](const QStringList& noms) {
            QList<qsizetype> l;
            for (const QString& n : noms) l << position.value(n, -1);
            return l;
        };
        id_ = positions({QStringLiteral("ID"), QStringLiteral("id")});
        for (const Champ& c : cible.champs) champs_ << positions(c.entetes);
    }
    // As ImportService::col: the first of the headers with a non-empty cell.
    static QString col(const QStringList& ligne, const QList<qsizetype>& positions) {
        for (qsizetype j : positions) {
            if (j < 0) continue;
            if (j >= ligne.size()) continue;
            QString t = valeurCellule(ligne.at(j));
            if (!t.isEmpty()) return t;
        }
        return {};
    }
    const QList<qsizetype>& id() const { return id_; }
    const QList<qsizetype>& champ(qsizetype k) const { return champs_.at(k); }

private:
    QList<qsizetype> id_;
    QList<QList<qsizetype>> champs_;
};

// The record's row, or nothing for a record without a name (skipped). Throws ErreurMetier for a name
// holding a control character, which the receipt printer would take for a command.
std::optional<LigneImport> ligneImport(const ImportService::Cible& cible, const Colonnes& colonnes,
                                       const QStringList& ligne, int numero) {
    QStringList textes;
    textes.reserve(cible.champs.size());
    for (qsizetype k = 0; k < cible.champs.size(); ++k) textes << Colonnes::col(ligne, colonnes.champ(k));
    if (textes.first().isEmpty()) return std::nullopt;
    for (qsizetype k = 0; k < cible.champs.size(); ++k)
        if (cible.champs.at(k).nom)
            if (const auto refus = bornes::refusControle(cible.champs.at(k).entetes.first(), textes.at(k)))
                throw ErreurMetier(*refus);
    LigneImport l{numero, ImportService::parseId(Colonnes::col(ligne, colonnes.id())), {}};
    l.valeurs.reserve(cible.champs.size());
    for (qsizetype k = 0; k < cible.champs.size(); ++k) {
        const Champ& c = cible.champs.at(k);
        const QString& t = textes.at(k);
        if (c.nombre)
            l.valeurs << SqlValeur(ImportService::num(t));
        else if (!c.defaut.isEmpty() && t.isEmpty())
            l.valeurs << SqlValeur(c.defaut);
        else
            l.valeurs << (c.nulSiVide ? nulSiVide(t) : SqlValeur(t));
    }
    return l;
}

// A record's error: its line and its text.
using ErreurLigne = std::pair<int, QString>;

// What the writes of one import counted: inserted, skipped and refused records.
struct BilanEcriture {
    int inseres = 0;
    int ignores = 0;
    QList<ErreurLigne> erreurs;
};

// Writes the rows of one target and counts in the result what was inserted, skipped or refused.
class EcritureImport {
public:
    EcritureImport(DatabaseService& db, const ImportService::Cible& cible, QString operation, BilanEcriture& r)
        : db_(db), cible_(cible), operation_(std::move(operation)), r_(r) {
        QStringList colonnes;
        for (const Champ& c : cible.champs) colonnes << QString::fromLatin1(c.colonne);
        colonnes_ = colonnes.join(QStringLiteral(", "));
    }

    // A batch in one statement: the ids already present are left out first; any refusal of the
    // statement (which then wrote nothing) sends the batch through the record-by-record road, which
    // names the failing records.
    void lot(const QList<LigneImport>& lot) {
        if (lot.isEmpty()) return;
        try {
            QSet<qint64> presents = idsPresents(lot);
            SqlParams p;
            p.reserve(lot.size() * (cible_.champs.size() + 1));
            qsizetype n = 0;
            int ignores = 0;
            for (const LigneImport& l : lot) {
                if (l.id && presents.contains(*l.id)) {
                    ++ignores;
                    continue;
                }
                if (l.id) presents.insert(*l.id);  // a second record with the same id is skipped too
                const QStringList& noms = nomsDuRang(n++);
                p.insert(noms.first(), l.id ? SqlValeur(*l.id) : SqlValeur());
                for (qsizetype k = 0; k < cible_.champs.size(); ++k) p.insert(noms.at(k + 1), l.valeurs.at(k));
            }
            quint64 ecrits = 0;
            if (n > 0) ecrits = db_.query(insertion(n), p).lignesAffectees;
            r_.inseres += int(ecrits);
            r_.ignores += ignores;
        } catch (const DbErreur& e) {
            if (e.peutAvoirPrisEffet()) {
                // The batch may or may not stand: each record says so rather than risk a double.
                journal::erreur(operation_, e);
                for (const LigneImport& l : lot) refus(l, e);
                return;
            }
            unParUn(lot);
        }
    }

private:
    QSet<qint64> idsPresents(const QList<LigneImport>& lot) {
        QList<qint64> ids;
        for (const LigneImport& l : lot)
            if (l.id) ids << *l.id;
        QSet<qint64> presents;
        if (ids.isEmpty()) return presents;
        SqlParams p;
        const QString liste = listeParametres(QStringLiteral("i"), ids, p);
        for (const DbLigne& d :
             db_.query(QStringLiteral("SELECT id FROM %1 WHERE id IN (%2)").arg(cible_.table, liste), p).lignes)
            presents.insert(d.entier(QStringLiteral("id")));
        return presents;
    }

    void unParUn(const QList<LigneImport>& lot) {
        for (const LigneImport& l : lot) {
            SqlParams p;
            QStringList noms;
            for (qsizetype k = 0; k < cible_.champs.size(); ++k) {
                const QString n = QLatin1String(cible_.champs.at(k).parametre);
                p.insert(n, l.valeurs.at(k));
                noms << QLatin1Char(':') + n;
            }
            QString sql;
            if (l.id) {
                p.insert(QStringLiteral("id"), *l.id);
                // Only an id already present is skipped; any other refusal is the record's error.
                sql = QStringLiteral(
                          "INSERT INTO %1 (id, %2, actif) SELECT :id, %3, 1 FROM DUAL "
                          "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE id = :id)")
                          .arg(cible_.table, colonnes_, noms.join(QStringLiteral(", ")));
            } else {
                sql = QStringLiteral("INSERT INTO %1 (%2, actif) VALUES (%3, 1)")
                          .arg(cible_.table, colonnes_, noms.join(QStringLiteral(", ")));
            }
            try {
                if (db_.query(sql, p).lignesAffectees > 0)
                    ++r_.inseres;
                else
                    ++r_.ignores;
            } catch (const DbErreur& e) {
                if (l.id && e.code() == 1062) {  // written by another post meanwhile
                    ++r_.ignores;
                    continue;
                }
                journal::erreur(operation_, e);
                refus(l, e);
            } catch (const std::exception& e) {
                journal::erreur(operation_, e);
                refus(l, e);
            }
        }
    }

    void refus(const LigneImport& l, const std::exception& e) { r_.erreurs.append({l.numero, texteErreur(e)}); }

    // The parameters' names of the n-th row of a batch ("r<n>_id", then one per field), made once.
    const QStringList& nomsDuRang(qsizetype n) {
        while (noms_.size() <= n) {
            const QString prefixe = QStringLiteral("r%1_").arg(noms_.size());
            QStringList noms{prefixe + QStringLiteral("id")};
            for (const Champ& c : cible_.champs) noms << prefixe + QLatin1String(c.parametre);
            noms_ << noms;
        }
        return noms_.at(n);
    }

    // The statement of a batch of n rows; a full batch's is made once.
    QString insertion(qsizetype n) {
        if (n == pleine_.first && !pleine_.second.isEmpty()) return pleine_.second;
        QString tuples;
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0) tuples += QStringLiteral(", ");
            tuples += QLatin1Char('(');
            const QStringList& noms = nomsDuRang(i);
            for (const QString& nom : noms) {
                tuples += QLatin1Char(':');
                tuples += nom;
                tuples += QStringLiteral(", ");
            }
            tuples += QStringLiteral("1)");
        }
        QString sql = QStringLiteral("INSERT INTO %1 (id, %2, actif) VALUES %3").arg(cible_.table, colonnes_, tuples);
        if (n >= pleine_.first) pleine_ = {n, sql};
        return sql;
    }

    DatabaseService& db_;
    const ImportService::Cible& cible_;
    const QString operation_;
    BilanEcriture& r_;
    QString colonnes_;  // the target's columns, in the order of its fields
    QList<QStringList> noms_;
    std::pair<qsizetype, QString> pleine_{0, {}};
};

// The batches written one after the other on the pool while the next one is made ready: the server
// takes a batch in about the time the file's next records take to be read. Whoever needs a batch
// written first writes it: the pool, or the import when the pool has not reached it yet, so that a
// full pool never leaves the import waiting on queued work.
class EcrituresEnFond {
public:
    explicit EcrituresEnFond(EcritureImport& e) : e_(e) {}
    EcrituresEnFond(const EcrituresEnFond&) = delete;
    EcrituresEnFond& operator=(const EcrituresEnFond&) = delete;
    // Nothing started here outlives the import.
    ~EcrituresEnFond() {
        if (courant_) courant_->attendre();
    }

    // After the batch before it, which is then written whole.
    void ecrire(QList<LigneImport> lot) {
        finir();
        courant_ = std::make_shared<Lot>(e_, std::move(lot));
        executeur::lancer("ImportService.lot", [l = courant_] { l->mener(); });
    }
    // The last batch written; a failure that escaped its write is thrown here.
    void finir() {
        if (!courant_) return;
        const std::shared_ptr<Lot> l = std::move(courant_);
        l->attendre();
        if (l->erreur) std::rethrow_exception(l->erreur);
    }

private:
    struct Lot {
        Lot(EcritureImport& e, QList<LigneImport> l) : ecriture(e), lignes(std::move(l)), fait(promesse.get_future()) {}
        void mener() {
            if (pris.test_and_set()) return;
            try {
                ecriture.lot(lignes);
            } catch (...) {
                erreur = std::current_exception();
            }
            promesse.set_value();
        }
        void attendre() {
            mener();
            fait.wait();
        }
        EcritureImport& ecriture;
        QList<LigneImport> lignes;
        std::atomic_flag pris = ATOMIC_FLAG_INIT;
        std::promise<void> promesse;
        std::future<void> fait;
        std::exception_ptr erreur;
    };

    EcritureImport& e_;
    std::shared_ptr<Lot> courant_;
};

}  // namespace

ImportService::ImportService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

QStringList ImportService::splitLigne(QStringView ligne) {
    QStringList champs;
    QString courant;
    bool entreGuillemets = false;
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        const QChar c = ligne[i];
        if (c == QLatin1Char('"')) {
            if (entreGuillemets && i + 1 < ligne.size() && ligne[i + 1] == QLatin1Char('"')) {
                courant += QLatin1Char('"');
                ++i;
            } else {
                entreGuillemets = !entreGuillemets;
            }
        } else if (c == QLatin1Char(';') && !entreGuillemets) {
            champs << courant;
            courant.clear();
        } else {
            courant += c;
        }
    }
    champs << courant;
    return champs;
}

QList<ImportService::Enregistrement> ImportService::lireCsv(const QByteArray& contenu) {
    return enregistrements(lireTableCsv(contenu));
}

namespace {

TableLue lireTable(const QString& chemin) {
    if (chemin.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        const QList<xlsx::LigneClasseur> lignes = xlsx::lirePremiereFeuille(chemin);
        TableLue t;
        if (lignes.isEmpty()) return t;
        t.entetes = lignes.first().cellules;
        for (QString& e : t.entetes) e = e.trimmed();
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            QStringList cellules = lignes.at(i).cellules;
            bool vide = true;
            for (QString& c : cellules) {
                c = c.trimmed();
                if (!c.isEmpty()) vide = false;
            }
            if (!vide) t.lignes << cellules;
        }
        return t;
    }
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) throw ErreurMetier(f.errorString());
    if (f.size() > kTailleCsvMax) throw ErreurMetier(QStringLiteral("le fichier est trop volumineux."));
    return lireTableCsv(f.readAll());
}

}  // namespace

QList<ImportService::Enregistrement> ImportService::lireFichier(const QString& chemin) {
    return enregistrements(lireTable(chemin));
}

QString ImportService::col(const Enregistrement& e, const QStringList& entetes) {
    for (const QString& h : entetes) {
        const auto it = e.constFind(h);
        if (it == e.constEnd()) continue;
        QString t = valeurCellule(*it);
        if (!t.isEmpty()) return t;
    }
    return {};
}

QString ImportService::colOr(const Enregistrement& e, const QStringList& entetes, const QString& defaut) {
    const QString t = col(e, entetes);
    return t.isEmpty() ? defaut : t;
}

QString ImportService::num(const QString& texte) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    QString t = texte.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (decimal.match(t).hasMatch()) {
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
        if (t.startsWith(QLatin1Char('.')) || t.startsWith(QLatin1String("-.")) || t.startsWith(QLatin1String("+.")))
            t.insert(t.indexOf(QLatin1Char('.')), QLatin1Char('0'));
        return t;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);  // an exponent form
    if (!ok || !std::isfinite(d)) return QStringLiteral("0");
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

std::optional<qint64> ImportService::parseId(const QString& texte) {
    static const QRegularExpression entier(QStringLiteral("^\\+?\\d+$"));
    const QString t = texte.trimmed();
    if (!entier.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 id = t.toLongLong(&ok);
    if (!ok || id < 1) return std::nullopt;
    return id;
}

ImportResult ImportService::importer(const Cible& cible, const QString& chemin) {
    droits::exiger(session_, Droit::importCsv, QStringLiteral("d'importer des données"));
    const QString operation = QStringLiteral("ImportService.") + QLatin1String(cible.operation);
    TableLue table;
    try {
        table = lireTable(chemin);
    } catch (const std::exception& e) {
        journal::erreur(operation, e);
        ImportResult r;
        r.erreurs << QStringLiteral("Impossible de lire le fichier : ") + texteErreur(e);
        return r;
    }

    // The records' own refusals and the writes' ones, each in file order, told in file order at the end.
    ImportResult r;
    QList<ErreurLigne> refusees;
    BilanEcriture ecrit;
    EcritureImport ecriture(db_, cible, operation, ecrit);
    const Colonnes colonnes(cible, table.entetes);
    {
        EcrituresEnFond enFond(ecriture);
        QList<LigneImport> lot;
        lot.reserve(kTailleLot);
        for (qsizetype i = 0; i < table.lignes.size(); ++i) {
            std::optional<LigneImport> l;
            try {
                l = ligneImport(cible, colonnes, table.lignes.at(i), int(i) + 2);
            } catch (const ErreurMetier& e) {
                refusees.append({int(i) + 2, e.message()});
                continue;
            }
            if (!l) {
                ++r.ignores;
                continue;
            }
            lot << std::move(*l);
            if (lot.size() >= kTailleLot) {
                enFond.ecrire(std::move(lot));
                lot = {};
                lot.reserve(kTailleLot);
            }
        }
        if (!lot.isEmpty()) enFond.ecrire(std::move(lot));
        enFond.finir();
    }
    r.inseres = ecrit.inseres;
    r.ignores += ecrit.ignores;
    QList<ErreurLigne> erreurs;
    erreurs.reserve(refusees.size() + ecrit.erreurs.size());
    std::merge(refusees.cbegin(), refusees.cend(), ecrit.erreurs.cbegin(), ecrit.erreurs.cend(),
               std::back_inserter(erreurs),
               [](const ErreurLigne& a, const ErreurLigne& b) { return a.first < b.first; });
    for (const ErreurLigne& e : erreurs) r.erreurs << QStringLiteral("Ligne %1 : %2").arg(e.first).arg(e.second);
    return r;
}

ImportResult ImportService::importerProduits(const QString& chemin) {
    static const Cible cible{"importerProduits",
                             QStringLiteral("tarifs"),
                             {
                                 champNom("nom", "Nom", "nom"),
                                 champTexte("reference", "Référence", "reference", true),
                                 champTexte("categorie", "Catégorie", "categorie", true),
                                 champTexte("unite", "Unité", "unite"),
                                 champNombre("prix_achat", "pa", "Prix achat"),
                                 champNombre("stock_actuel", "sa", "Stock actuel"),
                                 champNombre("stock_minimum", "sm", "Stock minimum"),
                                 champNombre("pv_standard", "pv", "PV standard"),
                                 champNombre("pv_special3", "pv3", "PV spécial 3"),
                             }};
    return importer(cible, chemin);
}

ImportResult ImportService::importerFournisseurs(const QString& chemin) {
    static const Cible cible{"importerFournisseurs",
                             QStringLiteral("fournisseurs"),
                             {
                                 champNom("nom", "Nom", "nom"),
                                 champTexte("contact", "Contact", "contact", true),
                                 champTexte("telephone", "Téléphone", "telephone", true),
                                 champTexte("email", "Email", "email", true),
                                 champTexte("adresse", "Adresse", "adresse", true),
                                 champTexte("notes", "Notes", "notes", true),
                             }};
    return importer(cible, chemin);
}

ImportResult ImportService::importerClients(const QString& chemin) {
    static const Cible cible{"importerClients",
                             QStringLiteral("clients"),
                             {
                                 champNom("nom", "Nom", "nom"),
                                 champNom("prenom", "Prénom", "prenom"),
                                 champTexte("telephone", "Téléphone", "telephone"),
                                 champTexte("adresse", "Adresse", "adresse"),
                                 champTexte("type_client", "Type", "type_client", false, QStringLiteral("normal")),
                             }};
    return importer(cible, chemin);
}
