#include "ai/AIConfiguration.h"

#include <gtest/gtest.h>

TEST(AIConfiguration, EndpointRulesAsUsersTypeAddresses)
{
    const struct {
        const char *typed;
        const char *endpoint; // null: refused
    } cases[] = {
        {"https://api.example.com/v1", "https://api.example.com/v1/chat/completions"},
        // Spaces and line breaks around, slashes after: as if trimmed.
        {"  https://api.example.com/v1/chat/completions//\n", "https://api.example.com/v1/chat/completions"},
        {"https://api.example.com/v1/", "https://api.example.com/v1/chat/completions"},
        {"https://api.example.com", "https://api.example.com/chat/completions"},
        {"https://api.example.com/", "https://api.example.com/chat/completions"},
        {"https://api.example.com:8443/openai/v1", "https://api.example.com:8443/openai/v1/chat/completions"},
        // Local servers may use plain http, with a port and a version path.
        {"http://localhost:11434/v1", "http://localhost:11434/v1/chat/completions"},
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1/chat/completions"},
        {"http://[::1]:8080/v1", "http://[::1]:8080/v1/chat/completions"},
        // The completions path is matched as written.
        {"https://h.example/v1/Chat/Completions", "https://h.example/v1/Chat/Completions/chat/completions"},
        // Plain http anywhere else would send the key in the clear.
        {"http://api.example.com/v1", nullptr},
        {"http://192.168.1.20:8080/v1", nullptr},
        {"http://10.0.0.1/v1", nullptr},
        {"http://localhost.example.com/v1", nullptr},
        {"ftp://api.example.com/v1", nullptr},
        {"api.example.com/v1", nullptr},
        {"https:/api.example.com", nullptr},
        // No user, password, query or fragment, not even empty ones.
        {"https://user@api.example.com/v1", nullptr},
        {"https://user:secret@api.example.com/v1", nullptr},
        {"https://@api.example.com/v1", nullptr},
        {"https://api.example.com/v1?key=1", nullptr},
        {"https://api.example.com/v1?", nullptr},
        {"https://api.example.com/v1#top", nullptr},
        {"https://api.example.com/v1#", nullptr},
        {"", nullptr},
        {"   \n", nullptr},
        {"https://", nullptr},
        {"https://exa mple.com/v1", nullptr},
    };
    for (const auto &c : cases) {
        const AIConfiguration configuration{QString::fromUtf8(c.typed), QStringLiteral("m"), QString()};
        const std::optional<QUrl> endpoint = configuration.endpoint();
        if (!c.endpoint) {
            EXPECT_FALSE(endpoint.has_value()) << c.typed << " gave " << endpoint->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(endpoint.has_value()) << c.typed;
        EXPECT_EQ(endpoint->toString(QUrl::FullyEncoded), QString::fromUtf8(c.endpoint)) << c.typed;
    }
}
