/*
 * Checks that paths built from the application's root stay inside it, and that the exports folder
 * is closed to other users.
 */
#include "platform/racine.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(Racine, CheminsSousLaRacine) {
    const QString r = racine::dossier();
    EXPECT_EQ(racine::config(), r + "/config");
    EXPECT_EQ(racine::migrations(), r + "/sql/migrations");
    EXPECT_EQ(racine::mysqlBin(), r + "/mysql/bin");
    EXPECT_EQ(racine::chemin("config/db_creds.json"), r + "/config/db_creds.json");
}

TEST(Racine, RefuseDeSortir) {
    EXPECT_TRUE(racine::chemin("../etc/passwd").isEmpty());
    EXPECT_TRUE(racine::chemin("/etc/passwd").isEmpty());
    // Goes down one level and up two, so it ends above the root although it starts inside.
    EXPECT_TRUE(racine::chemin("a/../../b").isEmpty());
    EXPECT_FALSE(racine::contient("/etc/passwd"));
    racine::creerDossiers();
    // x.png is not created here: a path can be contained without its file existing.
    EXPECT_TRUE(racine::contient(racine::config() + "/x.png"));
    EXPECT_FALSE(racine::contient(racine::dossier() + "/../dehors.png"));
}

TEST(Racine, DossierDesExportsAuSeulUtilisateur) {
    racine::creerDossiers();
    // Qt also reports the current user's rights as separate flags; the mask keeps the nine owner,
    // group and other bits so that the equality holds.
    const QFileDevice::Permissions tous = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(racine::exports()).permissions() & tous,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
