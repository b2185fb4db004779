#pragma once
// Workbooks written for the tests with libxlsxwriter, and a rewrite of their package through libzip
// (a first sheet stored under another part name, a part replaced).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>
#include <zip.h>

#include <variant>

namespace testsupport {

using Cellule = std::variant<std::monostate, QString, double>;
struct Feuille {
    QString nom;
    QList<QList<Cellule>> lignes;
};

// Writes the sheets in order; `enLigne` stores the texts as inline strings rather than shared ones.
inline bool ecrireClasseur(const QString& chemin, const QList<Feuille>& feuilles, bool enLigne = false) {
    lxw_workbook_options options{};
    options.constant_memory = enLigne ? LXW_TRUE : LXW_FALSE;
    const QByteArray c = chemin.toUtf8();
    lxw_workbook* wb = workbook_new_opt(c.constData(), &options);
    if (!wb) return false;
    for (const Feuille& f : feuilles) {
        const QByteArray nom = f.nom.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, nom.constData());
        for (int r = 0; r < f.lignes.size(); ++r)
            for (int col = 0; col < f.lignes.at(r).size(); ++col) {
                const Cellule& v = f.lignes.at(r).at(col);
                if (const auto* t = std::get_if<QString>(&v)) {
                    const QByteArray u = t->toUtf8();
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(col), u.constData(), nullptr);
                } else if (const auto* d = std::get_if<double>(&v)) {
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(col), *d, nullptr);
                }
            }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

inline QByteArray lirePartie(zip_t* z, const char* nom) {
    zip_stat_t st;
    if (zip_stat(z, nom, 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, nom, 0);
    if (!f) return {};
    QByteArray d(qsizetype(st.size), '\0');
    zip_fread(f, d.data(), st.size);
    zip_fclose(f);
    return d;
}

// Replaces (or adds) parts of the package.
inline bool remplacerParties(const QString& chemin, const QList<std::pair<QString, QByteArray>>& parties) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(chemin).constData(), 0, &err);
    if (!z) return false;
    QList<QByteArray> gardes;  // libzip reads the buffers at zip_close
    for (const auto& [nom, contenu] : parties) {
        gardes << contenu;
        zip_source_t* s = zip_source_buffer(z, gardes.last().constData(), zip_uint64_t(gardes.last().size()), 0);
        const QByteArray n = nom.toUtf8();
        if (zip_file_add(z, n.constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Stores the first sheet as worksheets/sheet2.xml and the second as sheet1.xml, the relationships
// following, so that only a reader that follows them finds the first sheet.
inline bool permuterFeuilles(const QString& chemin) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(chemin).constData(), ZIP_RDONLY, &err);
    if (!z) return false;
    const QByteArray un = lirePartie(z, "xl/worksheets/sheet1.xml");
    const QByteArray deux = lirePartie(z, "xl/worksheets/sheet2.xml");
    QByteArray rels = lirePartie(z, "xl/_rels/workbook.xml.rels");
    zip_discard(z);
    if (un.isEmpty() || deux.isEmpty() || rels.isEmpty()) return false;
    rels.replace("worksheets/sheet1.xml", "worksheets/TEMP.xml");
    rels.replace("worksheets/sheet2.xml", "worksheets/sheet1.xml");
    rels.replace("worksheets/TEMP.xml", "worksheets/sheet2.xml");
    return remplacerParties(chemin, {{QStringLiteral("xl/worksheets/sheet1.xml"), deux},
                                     {QStringLiteral("xl/worksheets/sheet2.xml"), un},
                                     {QStringLiteral("xl/_rels/workbook.xml.rels"), rels}});
}

}  // namespace testsupport
