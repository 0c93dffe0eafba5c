/*
 * Checks what D3DXCreateBuffer hands out: the size, zeroed and writable bytes and the reference
 * count, then a zero size and a null out-pointer.
 */
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(D3DXBuffer, HoldsTheRequestedZeroedBytes) {
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(64, &buffer), D3D_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetBufferSize(), 64u);
    auto* bytes = static_cast<unsigned char*>(buffer->GetBufferPointer());
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xab, 64);
    // Both calls return the new count: creation left 1, so this gives 2 and the two Releases reach
    // 0.
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST(D3DXBuffer, EmptyAndInvalid) {
    ID3DXBuffer* buffer = nullptr;
    // A zero size succeeds and still yields an object that has to be released.
    ASSERT_EQ(D3DXCreateBuffer(0, &buffer), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 0u);
    buffer->Release();
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
