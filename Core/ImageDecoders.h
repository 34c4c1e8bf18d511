// The image decoders. Each does its work in its constructor, over a block of
// memory it does not keep, and reports the outcome through gImageError.
#pragma once

#include <cstdint>

#include "Core/ImageFile.h"

class CImageTga : public CImageFile
{
public:
    CImageTga(const uint8_t* pData, int nSize);
    CImageFile* mfDeletingDestructor(unsigned int nFlags) override;

protected:
    ~CImageTga() = default;
};

class CImagePcx : public CImageFile
{
public:
    CImagePcx(const uint8_t* pData, int nSize);
    CImageFile* mfDeletingDestructor(unsigned int nFlags) override;

protected:
    ~CImagePcx() = default;
};

class CImageGif : public CImageFile
{
public:
    CImageGif(const uint8_t* pData, int nSize);
    CImageFile* mfDeletingDestructor(unsigned int nFlags) override;

protected:
    ~CImageGif() = default;
};

class CImageJpeg : public CImageFile
{
public:
    CImageJpeg(const uint8_t* pData, int nSize);
    CImageFile* mfDeletingDestructor(unsigned int nFlags) override;

protected:
    ~CImageJpeg() = default;
};

class CImagePng : public CImageFile
{
public:
    CImagePng(const uint8_t* pData, int nSize);
    CImageFile* mfDeletingDestructor(unsigned int nFlags) override;

    // Read state of the libpng callback.
    const uint8_t* mpReadPos = nullptr;
    int mnBytesLeft = 0;

protected:
    ~CImagePng() = default;
};
