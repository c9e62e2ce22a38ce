// The yardstick of bench/launch_bench: a bare Qt program that does only what
// any launch of the notes program must do. It takes the body key from the
// secret store, reads every live row of the database named by its argument
// and decrypts every body (sqlite3 and OpenSSL, nothing kept), then maps one
// window and waits to be ended.

#include "BundleInfo.h"
#include "CryptoBox.h"
#include "LibsecretStore.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace pindory;

namespace {

// Every column of every live row read, every body decrypted; the rows, or -1.
int readAndDecrypt(const char* path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT id, title, body_ciphertext, body_nonce, color, font, font_size, tags_json, state, "
        "pinned, sort_order, pos_x, pos_y, width, height, display_id, created_at, updated_at, "
        "tombstone_at FROM notes WHERE tombstone_at IS NULL",
        -1, &statement, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    unsigned char plaintext[65536];
    volatile unsigned sink = 0;
    int rows = 0;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        for (const int column : { 0, 1, 4, 5, 7, 8, 15 }) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            sink = sink + static_cast<unsigned>(sqlite3_column_bytes(statement, column)) + (text ? text[0] : 0u);
        }
        for (const int column : { 6, 10, 11, 12, 13, 14 }) {
            sink = sink + static_cast<unsigned>(sqlite3_column_double(statement, column));
        }
        for (const int column : { 9, 16, 17, 18 }) {
            sink = sink + static_cast<unsigned>(sqlite3_column_int64(statement, column));
        }
        const auto* ciphertext = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 2));
        const int length = sqlite3_column_bytes(statement, 2) - 16;
        const auto* nonce = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 3));
        unsigned char tag[16];
        int written = 0;
        int finalWritten = 0;
        if (length < 0 || length > static_cast<int>(sizeof plaintext)) {
            return -1;
        }
        std::memcpy(tag, ciphertext + length, 16);
        if (EVP_DecryptInit_ex(
                context, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nonce)
                != 1
            || EVP_DecryptUpdate(context, plaintext, &written, ciphertext, length) != 1
            || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1
            || EVP_DecryptFinal_ex(context, plaintext + written, &finalWritten) != 1) {
            return -1;
        }
        sink = sink + plaintext[0];
        ++rows;
    }
    EVP_CIPHER_CTX_free(context);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch_floor <database>\n");
        return 2;
    }
    LibsecretStore secrets;
    const SecretStore::Result key = secrets.copyMatching(BundleInfo::current().identifier, CryptoBox::keyAccount());
    if (key.status != SecretStore::statusSuccess || readAndDecrypt(argv[1], key.data) < 0) {
        std::fprintf(stderr, "launch_floor: cannot read the notes\n");
        return 1;
    }
    QWidget window;
    window.resize(64, 400);
    window.show();
    return QApplication::exec();
}
