# The kinds' picture ids, as the catalogue gives them (devices/KnownKinds.h), for the build
# steps that draw or carry one picture per kind: the Qt resources and the Windows programs'
# bitmaps. Catalogue.PictureIdsAreTheBuildsList holds the two together.
set(ORVANTA_PICTURE_IDS 151 152 153 154 155 156 157 158)
