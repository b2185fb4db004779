#pragma once
// One PDF document: a format, a theme, an optional header and footer band per page, and a flow of
// blocks. `generer` lays the flow out in two passes: the first cuts it into pages, so that the
// bands know the page count ("Page 1/2"); the second paints. Fonts are embedded, so pdftotext
// reads the texts back.
//
// A Document and its blocks are used by one thread at a time; separate documents may be built on
// separate threads at once.

#include "platform/pdf/blocs.h"
#include "platform/pdf/format_page.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <functional>

namespace pdf {

// Builds the band of one page (header or footer). Its height must not depend on the page count.
using FabriqueBande = std::function<Bloc(const InfoPage&)>;

class Document {
public:
    Document(FormatPage format, Theme theme);

    void definirTitre(const QString& titre) { titre_ = titre; }
    // `ecart`: space between the band and the body.
    void definirEntete(FabriqueBande bande, double ecart = 0);
    void definirPied(FabriqueBande bande, double ecart = 0);

    void ajouter(Bloc bloc);
    void ajouter(std::initializer_list<Bloc> blocs);
    void sautDePage();

    const FormatPage& format() const { return format_; }
    const Theme& theme() const { return theme_; }

    // The PDF file. Throws ErreurMetier when a font is not readable or the writer fails.
    QByteArray generer() const;
    // Writes the file atomically (the old one stays whole when writing fails).
    void enregistrer(const QString& chemin) const;
    // Pages made by the last `generer`.
    int nombrePages() const { return pages_; }

private:
    FormatPage format_;
    Theme theme_;
    QString titre_;
    FabriqueBande entete_, pied_;
    double ecartEntete_ = 0, ecartPied_ = 0;
    QList<Bloc> flux_;
    mutable int pages_ = 0;
};

// The PDF writer keeps page sizes in whole points; a page states its exact size (A4 595.28 × 841.89,
// a roll 164.41 or 226.77 wide) so that the driver picks the right paper. Rewrites the page boxes and
// shifts the cross-reference offsets accordingly; a file of another shape is returned unchanged.
// generer() does it for every document.
QByteArray pageExacte(const QByteArray& pdf, const QSizeF& taille);

// A footer band "Page 1/2": `modele` takes the page number as %1 and the count as %2. `hauteur` 0:
// the text's own height. With `filet` > 0, a rule of that thickness across the page, `ecartFilet`
// above the text.
FabriqueBande piedPagination(const Style& style, const QString& modele = QStringLiteral("Page %1/%2"),
                             double hauteur = 0, double filet = 0, double ecartFilet = 4);

}  // namespace pdf
