#pragma once
// One TrueType face of a PDF document, made from the whole bytes of a font file. The bytes are not
// examined when the face is made: the first document that uses them registers them with the font
// database, and bytes that are not a font make that document fail with a French message. A
// registered face is embedded (as a subset) in every document that uses it, so the texts read back.

#include <QByteArray>
#include <QFont>
#include <QString>

#include <memory>

namespace pdf {

class Police;
using PolicePtr = std::shared_ptr<const Police>;

class Police {
public:
    // `origine`: the file the bytes were read from, for messages.
    static PolicePtr depuisDonnees(QByteArray donnees, QString origine = {});
    // The last resort when no font file could be read: the font system's Helvetica (its sans-serif).
    static PolicePtr integree(bool gras);

    const QByteArray& donnees() const { return donnees_; }
    const QString& origine() const { return origine_; }
    bool estIntegree() const { return donnees_.isEmpty(); }

    // The family name, weight and slant found in the file; registers the bytes on first use.
    // Throws ErreurMetier when the bytes are not a font. Safe from any thread.
    QString famille() const;
    int poids() const;
    bool italique() const;
    // The face at `taille` points.
    QFont qfont(double taille) const;

private:
    struct Inscription {
        QString famille;
        int poids = 400;
        bool italique = false;
    };
    Police(QByteArray donnees, QString origine, bool gras);
    const Inscription& inscription() const;

    QByteArray donnees_;
    QString origine_;
    bool grasIntegre_ = false;
    mutable std::shared_ptr<const Inscription> inscription_;
};

// The faces of one document: every text is set in the regular or the bold face (and in the italic
// faces when given; otherwise the regular faces are slanted).
struct Theme {
    PolicePtr normale{};
    PolicePtr grasse{};
    PolicePtr italique = {};
    PolicePtr grasseItalique = {};
};

}  // namespace pdf
