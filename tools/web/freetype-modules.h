/* The FreeType modules the page's build registers, in place of FreeType's list of every module: our label font
   is TrueType outlines (the sfnt and truetype drivers), drawn anti-aliased (smooth) and auto-hinted where its
   own hints do not serve (autofit). The other drivers and renderers (Type 1, CFF, bitmap fonts, SDF, SVG) are
   then never referenced, and the page's link leaves them out. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
