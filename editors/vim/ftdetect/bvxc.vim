" bvxc sources: by extension, or by a first line that says which kind a source is
" ("; bvxc instruments" or "; bvxc tracks"), since sources are often plain .txt files.
autocmd BufNewFile,BufRead *.bvi setfiletype bvxcinst
autocmd BufNewFile,BufRead *.bvt setfiletype bvxctrack
" Vim's own rule for *.txt has set "text" by the time this runs, and setfiletype
" sets a type only once: the first line decides over it with a plain set.
autocmd BufNewFile,BufRead *.txt
      \ if getline(1) =~# '^;\s*bvxc instruments' | set filetype=bvxcinst |
      \ elseif getline(1) =~# '^;\s*bvxc tracks' | set filetype=bvxctrack | endif
