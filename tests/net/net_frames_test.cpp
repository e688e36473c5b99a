// The own transport's stream format: frames come out whole however the bytes are split, a frame
// announcing an oversized or empty length breaks the stream, and field reads never pass the end.
#include <gtest/gtest.h>

#include "net/net_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(NetFrames, FramesSurviveAnySplitOfTheStream) {
    Bytes stream;
    AppendNetFrame(stream, 4, Bytes{1, 2, 3});
    AppendNetFrame(stream, 5, Bytes());
    AppendNetFrame(stream, 6, Bytes(70000, 9));
    for (size_t piece : {size_t(1), size_t(3), size_t(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        NetFrameReader reader;
        std::vector<std::pair<uint8_t, size_t>> frames;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Append(stream.data() + at, std::min(piece, stream.size() - at));
            uint8_t kind;
            Bytes payload;
            while (reader.Next(&kind, &payload))
                frames.emplace_back(kind, payload.size());
        }
        EXPECT_FALSE(reader.Broken());
        EXPECT_EQ(frames, (std::vector<std::pair<uint8_t, size_t>>{{4, 3}, {5, 0}, {6, 70000}}));
    }
}

TEST(NetFrames, ImpossibleLengthsBreakTheStream) {
    for (uint32_t length : {0u, kNetMaxFrameSize + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        const Bytes head = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                            uint8_t(length >> 24), 4};
        NetFrameReader reader;
        reader.Append(head.data(), head.size());
        uint8_t kind;
        Bytes payload;
        EXPECT_FALSE(reader.Next(&kind, &payload));
        EXPECT_TRUE(reader.Broken());
    }
}

// Before a peer is admitted its frames are held to handshake size: the length alone, as soon as
// its four bytes arrive, ends a connection that announces more; raising the limit on admission
// lets the same frame through.
TEST(NetFrames, ALimitRefusesLargerFramesFromTheirLengthAlone) {
    struct Case {
        uint32_t limit;
        uint32_t length;
        bool broken;
    };
    for (const Case& c : {Case{kNetMaxHandshakeFrameSize, kNetMaxHandshakeFrameSize, false},
                          Case{kNetMaxHandshakeFrameSize, kNetMaxHandshakeFrameSize + 1, true},
                          Case{kNetMaxHandshakeFrameSize, 16u << 20, true},
                          Case{kNetMaxFrameSize, 16u << 20, false}}) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.length);
        NetFrameReader reader;
        reader.SetLimit(c.limit);
        const Bytes head = {uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.length >> 16),
                            uint8_t(c.length >> 24)};
        reader.Append(head.data(), head.size());
        uint8_t kind;
        Bytes payload;
        EXPECT_FALSE(reader.Next(&kind, &payload));
        EXPECT_EQ(reader.Broken(), c.broken);
        EXPECT_EQ(reader.Buffered(), 4u);
    }
}

TEST(NetFields, ReadsStopAtTheEnd) {
    NetFieldWriter w;
    w.U32(7);
    w.String("name");
    const Bytes full = w.Out();
    NetFieldReader r(full.data(), full.size());
    uint32_t v = 0;
    std::string s;
    EXPECT_TRUE(r.U32(&v));
    EXPECT_TRUE(r.String(&s, 64));
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(s, "name");
    EXPECT_FALSE(r.U32(&v));
    EXPECT_FALSE(r.Ok());

    // A string longer than allowed or than what is left, and a cut-short integer.
    NetFieldReader tooLong(full.data(), full.size());
    tooLong.U32(&v);
    EXPECT_FALSE(tooLong.String(&s, 3));
    NetFieldReader cut(full.data(), full.size() - 1);
    cut.U32(&v);
    EXPECT_FALSE(cut.String(&s, 64));
    NetFieldReader empty(nullptr, 0);
    EXPECT_FALSE(empty.U32(&v));
}

}  // namespace
