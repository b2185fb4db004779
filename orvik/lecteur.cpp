/*
 * Opens an Access base through libmdb, checks that the expected tables and columns exist, and
 * writes their rows as one JSON document. The checks load each table definition into Base, and the
 * queries then reuse those definitions, so the checks must come first. Missing tables or columns
 * give a document that lists them, with return code 0; a base that cannot be read gives code 1 and
 * an error text. Values pass through valeur, which turns each column type into text or reports a
 * null.
 */
#include "lecteur.h"

#include "jeux.h"
#include "messages.h"
#include "valeurs.h"

#include <mdbtools.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace orvik {

namespace {

// Owns the library handle and the table definitions, and releases them on every return path of
// lireBase. The definitions go before the handle they were read through. A copy of this struct
// would free both twice.
struct Base {
    MdbHandle* mdb = nullptr;
    std::map<std::string, MdbTableDef*> tables;  // folded name -> definition, read once
    ~Base() {
        for (auto& [nom, t] : tables)
            if (t) mdb_free_tabledef(t);
        if (mdb) mdb_close(mdb);
    }
};

std::string entreGuillemets(std::string_view t) { return "\"" + std::string(t) + "\""; }

// Builds the number from the highest byte down, as the file stores the low byte first; this works
// at any alignment. The bytes 10 27 followed by six zeros give 0x2710, or 10000.
std::int64_t lire64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return std::int64_t(v);
}

// Copies the bytes because a field can start at any offset in the page, where a pointer cast could
// read a misaligned value. The bytes are taken in host order, so the host must be little-endian
// like the file.
template <typename T>
T brut(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The library allocates the string and the caller must release it with g_free, which accepts null.
// A null result becomes an empty text.
std::string texteLibmdb(MdbHandle* mdb, MdbColumn* col, const MdbField& f) {
    char* t = mdb_col_to_string(mdb, mdb->pg_buf, f.start, col->col_type, f.siz);
    std::string s = t ? t : "";
    g_free(t);
    return s;
}

// The text of one value as the original script's string expansion writes it.
bool valeur(MdbHandle* mdb, MdbColumn* col, const MdbField& f, std::string& sortie) {
    // A boolean has no null state here: its value is carried by is_null itself, so this test must
    // come before the null test below.
    if (col->col_type == MDB_BOOL) {
        sortie = f.is_null ? "False" : "True";
        return true;
    }
    // False tells the caller to write a JSON null.
    if (f.is_null) return false;
    const auto* p = mdb->pg_buf + f.start;
    // Offsets come from the file, so a field must lie wholly inside the page buffer before its
    // bytes are read. A field that is misplaced or shorter than its type needs gives false, hence
    // null.
    const bool place = f.start >= 0 && f.siz >= 0 && f.start + f.siz <= int(sizeof mdb->pg_buf);
    auto assez = [&](int n) { return place && f.siz >= n; };
    switch (col->col_type) {
        case MDB_BYTE:
            sortie = assez(1) ? std::to_string(p[0]) : std::string();
            return assez(1);
        case MDB_INT:
            sortie = assez(2) ? std::to_string(brut<std::int16_t>(p)) : std::string();
            return assez(2);
        case MDB_LONGINT:
            sortie = assez(4) ? std::to_string(brut<std::int32_t>(p)) : std::string();
            return assez(4);
        case MDB_MONEY:
            sortie = assez(8) ? texteMonnaie(lire64(p)) : std::string();
            return assez(8);
        case MDB_FLOAT:
            sortie = assez(4) ? texteReel(brut<float>(p), 7) : std::string();
            return assez(4);
        case MDB_DOUBLE:
            sortie = assez(8) ? texteReel(brut<double>(p)) : std::string();
            return assez(8);
        case MDB_DATETIME:
            sortie = assez(8) ? texteDateHeure(brut<double>(p)) : std::string();
            return assez(8);
        // The content is not exported: a non-null value becomes the name .NET prints for a byte
        // array.
        case MDB_OLE:
        case MDB_BINARY:
            sortie = "System.Byte[]";
            return true;
        case MDB_REPID: {
            // A GUID reads in lower case without braces.
            std::string t = texteLibmdb(mdb, col, f);
            std::string g;
            // Adding 32 maps ASCII capitals to small letters, as in A (65) to a (97); digits and
            // dashes pass unchanged.
            for (char c : t)
                if (c != '{' && c != '}') g.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
            sortie = g;
            return true;
        }
        default:
            sortie = texteLibmdb(mdb, col, f);
            return true;
    }
}

// Decides from the text of the value. Nulls, booleans and texts that do not start with a number
// count as not positive: "12.5" passes, "0" and "abc" do not.
bool positif(MdbHandle* mdb, MdbColumn* col, const MdbField& f) {
    std::string t;
    if (!valeur(mdb, col, f, t) || col->col_type == MDB_BOOL) return false;
    char* fin = nullptr;
    const double v = std::strtod(t.c_str(), &fin);
    return fin != t.c_str() && v > 0;
}

// A failed read is remembered as null, so it is not tried again. The key must be the folded table
// name, since the queries look the definition up by it.
MdbTableDef* definition(Base& base, MdbCatalogEntry* entree, const std::string& cle) {
    auto it = base.tables.find(cle);
    if (it != base.tables.end()) return it->second;
    MdbTableDef* t = mdb_read_table(entree);
    if (t && !mdb_read_columns(t)) {
        mdb_free_tabledef(t);
        t = nullptr;
    }
    base.tables[cle] = t;
    return t;
}

// Keeps one name per column without skipping, so a position here is also valid in t->columns and
// in the cracked fields.
std::vector<std::string> nomsColonnes(MdbTableDef* t) {
    std::vector<std::string> noms;
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        noms.push_back(replie(c->name));
    }
    return noms;
}

int indexColonne(const std::vector<std::string>& noms, std::string_view nom) {
    const std::string cherche = replie(nom);
    for (size_t i = 0; i < noms.size(); ++i)
        if (noms[i] == cherche) return int(i);
    return -1;
}

void documentProblemes(const std::vector<std::string>& problemes, std::string& doc) {
    doc = "{\"probleme\":true,\"erreurs\":[";
    for (size_t i = 0; i < problemes.size(); ++i) {
        if (i) doc.push_back(',');
        ajouterJson(doc, problemes[i]);
    }
    doc += "]}";
}

}  // namespace

int lireBase(const std::string& chemin, std::string* octets, std::string& doc, std::string& erreur) {
    Base base;
    base.mdb =
        octets ? mdb_open_buffer(octets->data(), octets->size(), MDB_NOFLAGS) : mdb_open(chemin.c_str(), MDB_NOFLAGS);
    if (!base.mdb) {
        erreur = messages::kPasUneBase;
        return 1;
    }
    if (!mdb_read_catalog(base.mdb, MDB_TABLE)) {
        erreur = messages::kCatalogue;
        return 1;
    }
    std::map<std::string, MdbCatalogEntry*> entrees;
    bool catalogueListe = false;
    // The entries still belong to the catalog of the open handle. The self-listing test comes
    // before the system tables are dropped, and of two names that fold alike the first is kept.
    for (unsigned i = 0; i < base.mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(base.mdb->catalog, i));
        if (e->object_type != MDB_TABLE) continue;
        if (replie(e->object_name) == "msysobjects") catalogueListe = true;
        if (!mdb_is_system_table(e)) entrees.emplace(replie(e->object_name), e);
    }
    // The catalog always lists itself: without it, its pages could not be read, and every table
    // would look missing.
    if (!catalogueListe) {
        erreur = messages::kCatalogue;
        return 1;
    }

    std::map<std::string_view, const JeuDonnees*> parTable;
    for (const auto& j : jeuxDonnees()) parTable[j.table] = &j;

    // The checks, in their own order, before any query.
    std::vector<std::string> problemes;
    for (std::string_view nomTable : ordreVerification()) {
        const std::string cle = replie(nomTable);
        auto it = entrees.find(cle);
        // A missing table does not stop the loop, so one run reports all the gaps; a table that is
        // listed but unreadable ends it with an error.
        if (it == entrees.end()) {
            problemes.push_back("Table " + entreGuillemets(nomTable) + " introuvable.");
            continue;
        }
        MdbTableDef* t = definition(base, it->second, cle);
        if (!t) {
            erreur = messages::kRequete + entreGuillemets(nomTable) + messages::kTableRequete;
            return 1;
        }
        const auto noms = nomsColonnes(t);
        const JeuDonnees& jeu = *parTable.at(nomTable);
        for (size_t c = 0; c < jeu.colonnesVerifiees; ++c)
            if (indexColonne(noms, jeu.colonnes[c]) < 0)
                problemes.push_back("Table " + entreGuillemets(nomTable) + " : colonne " +
                                    entreGuillemets(jeu.colonnes[c]) + " introuvable.");
    }
    // Past this point every table of the list has a non-null definition in base.tables, which the
    // at() below depends on.
    if (!problemes.empty()) {
        documentProblemes(problemes, doc);
        return 0;
    }

    doc.clear();
    doc.reserve(1 << 20);
    doc += "{\"probleme\":false";
    std::string texte;
    for (const auto& jeu : jeuxDonnees()) {
        MdbTableDef* t = base.tables.at(replie(jeu.table));
        const auto noms = nomsColonnes(t);
        std::vector<int> index;
        // Only columns beyond colonnesVerifiees can be missing here, and one of them abandons the
        // whole document.
        for (auto nom : jeu.colonnes) {
            const int i = indexColonne(noms, nom);
            if (i < 0) {
                erreur = messages::kRequete + entreGuillemets(jeu.table) + messages::kColonneRequete +
                         entreGuillemets(nom) + ".";
                return 1;
            }
            index.push_back(i);
        }
        const int filtre = jeu.filtrePositif.empty() ? -1 : indexColonne(noms, jeu.filtrePositif);
        const bool familles = jeu.cle == "familles";

        doc += ",";
        ajouterJson(doc, jeu.cle);
        doc += ":[";
        bool premiere = true;
        // mdb_crack_row fills one entry per table column, not just the wanted ones.
        std::vector<MdbField> champs(t->num_cols);
        mdb_rewind_table(t);
        unsigned lues = 0;
        while (mdb_fetch_row(t)) {
            // Counted before the filter, so that rows left out on purpose do not look like lost
            // rows in the test after the loop.
            ++lues;
            int debut = 0;
            size_t longueur = 0;
            // mdb_fetch_row has already moved cur_row past the row it found, hence the minus one.
            if (mdb_find_row(base.mdb, int(t->cur_row) - 1, &debut, &longueur) != 0 ||
                !mdb_crack_row(t, debut, longueur, champs.data())) {
                erreur = messages::kRequete + entreGuillemets(jeu.table) + messages::kTableRequete;
                return 1;
            }
            auto colonne = [&](int i) { return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)); };
            if (filtre >= 0 && !positif(base.mdb, colonne(filtre), champs[filtre])) continue;
            // The comma is written after the filter has accepted the row, so skipped rows leave no
            // stray commas.
            if (!premiere) doc.push_back(',');
            premiere = false;
            // This set is an array of plain strings, such as ["A","B"], and a null becomes an
            // empty string.
            if (familles) {
                if (!valeur(base.mdb, colonne(index[0]), champs[index[0]], texte)) texte.clear();
                ajouterJson(doc, texte);
                continue;
            }
            doc.push_back('{');
            for (size_t c = 0; c < index.size(); ++c) {
                if (c) doc.push_back(',');
                // The key uses the spelling of the data set, not that of the file, which may
                // differ in what replie folds.
                ajouterJson(doc, jeu.colonnes[c]);
                doc.push_back(':');
                if (valeur(base.mdb, colonne(index[c]), champs[index[c]], texte))
                    ajouterJson(doc, texte);
                else
                    doc += "null";
            }
            doc.push_back('}');
        }
        // A page that cannot be read ends the scan early: fewer rows than the table holds is a
        // damaged file, not a shorter list.
        if (lues < t->num_rows) {
            erreur = messages::kRequete + entreGuillemets(jeu.table) + messages::kLignesManquantes;
            return 1;
        }
        doc += "]";
    }
    doc += "}";
    return 0;
}

}  // namespace orvik
