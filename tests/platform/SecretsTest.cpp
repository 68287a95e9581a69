// Secrets in texts that leave the program: each syntax a secret stands in,
// with the quotings that syntax has and those it has not. A value is masked
// and stripped up to where that syntax ends it, so no piece of it stays.
#include "kvSecrets.h"

#include <gtest/gtest.h>

namespace {

struct TSecretCase
{
    const char *What;
    const char *Text;
    const char *Stripped;
    const char *Masked;
};

const TSecretCase SecretCases[] = {
    // Address parameters: no quoting, a value ends at "&", "#" or a blank.
    {"parameter in single quotes", "https://host/path?password='x'Secret99&user=me", "https://host/path?user=me",
     "https://host/path?password=***&user=me"},
    {"parameter in double quotes, last", "https://host/path?user=me&password=\"x\"Secret99",
     "https://host/path?user=me", "https://host/path?user=me&password=***"},
    {"parameter in braces before a fragment", "https://host/path?token={x}Secret99#part", "https://host/path?#part",
     "https://host/path?token=***#part"},
    {"plain parameter", "https://host/path?user=me&password=Secret99&format=json",
     "https://host/path?user=me&format=json", "https://host/path?user=me&password=***&format=json"},
    // Connection strings with ";": "{...}" (ODBC) and "..." or '...' (ADO) with doubled closing characters.
    {"pair with a quoted head", "Server=h;Password='x'Secret99;Uid=me", "Server=h;Uid=me",
     "Server=h;Password=***;Uid=me"},
    {"pair in double quotes holding ; and a doubled quote", "Server=h;Password=\"Sec;ret\"\"99\";Uid=me",
     "Server=h;Uid=me", "Server=h;Password=***;Uid=me"},
    {"pair in single quotes then a blank", "Server=h;Password='Sec;ret99' ;Uid=me", "Server=h;Uid=me",
     "Server=h;Password=***;Uid=me"},
    {"pair in braces with a tail", "DSN=d;PWD={Sec;ret}}99}Secret99;UID=sa", "DSN=d;UID=sa", "DSN=d;PWD=***;UID=sa"},
    {"plain pair, last", "Server=h;Uid=me;Pwd=Secret99", "Server=h;Uid=me;", "Server=h;Uid=me;Pwd=***"},
    // libpq's pairs between blanks: '...' with backslash escapes; a double quote is no quote there.
    {"libpq pair with a quoted head", "host=h password='x'Secret99 user=me", "host=h user=me",
     "host=h password=*** user=me"},
    {"libpq pair in quotes with an escaped quote and a blank", "host=h password='Sec\\'ret 99' user=me",
     "host=h user=me", "host=h password=*** user=me"},
    {"libpq pair in double quotes with a blank", "host=h password=\"Sec ret99\" user=me", "host=h user=me",
     "host=h password=*** user=me"},
    {"libpq pair with an escaped blank", "host=h password=Sec\\ ret99 user=me", "host=h user=me",
     "host=h password=*** user=me"},
    // An address's "user:password@" part: up to the authority's last "@".
    {"address password with quotes", "postgresql://kv:'x'Secret99@db:5432/wells", "postgresql://kv@db:5432/wells",
     "postgresql://kv:***@db:5432/wells"},
    {"address password holding @", "https://me:Sec@ret99@host/x?mail=a@b", "https://me@host/x?mail=a@b",
     "https://me:***@host/x?mail=a@b"},
    // Elements named like a secret: their text, CDATA sections included.
    {"element with quotes", "<Password kind=\"db\">'x'Secret99</Password>", "<Password kind=\"db\"></Password>",
     "<Password kind=\"db\">***</Password>"},
    {"element in CDATA", "<Token><![CDATA[Sec<ret>\n99]]></Token>", "<Token></Token>", "<Token>***</Token>"},
};

// The pieces of the secret a case hides: its letters between the quoting.
const char *const SecretPieces[] = {"Secret99", "Sec", "ret", "99"};

TEST(Secrets, EverySyntaxAndQuotingIsMaskedAndStrippedToTheValuesEnd)
{
    for (const TSecretCase &c : SecretCases) {
        SCOPED_TRACE(c.What);
        const QString text = QString::fromUtf8(c.Text);
        const QString stripped = kv::StripSecrets(text), masked = kv::MaskSecrets(text);
        EXPECT_EQ(stripped.toStdString(), c.Stripped);
        EXPECT_EQ(masked.toStdString(), c.Masked);
        for (const char *piece : SecretPieces) {
            EXPECT_FALSE(stripped.contains(QLatin1String(piece))) << stripped.toStdString();
            EXPECT_FALSE(masked.contains(QLatin1String(piece))) << masked.toStdString();
        }
    }
}

} // namespace
