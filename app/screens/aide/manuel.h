#pragma once
// The built-in user manual: eleven sections compiled into the program, each a title and a body in
// Markdown, and the search that keeps the sections whose title or body holds the typed text.

#include <QList>
#include <QString>

struct ManuelSection {
    QString titre;
    QString corps;  // Markdown: "### " subjects, **bold** buttons, *menu → item* paths
};

// The manual in its fixed order. The first sign-in name and password of "Première connexion" are
// those of the installation settings read now (the values sign-in accepts), never a fixed text.
QList<ManuelSection> sectionsManuel();

// The positions, in the manual's order, of the sections that pass `recherche`: all when it is blank;
// otherwise those whose lower-cased title or body (markup included) holds the lower-cased, untrimmed
// text. Case-insensitive, accent-sensitive.
QList<int> filtrerManuel(const QList<ManuelSection>& sections, const QString& recherche);

// A value put into a body shown literally (Markdown's special characters escaped).
QString echapperMarkdown(const QString& texte);
