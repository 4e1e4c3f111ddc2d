" bvxc sources: by extension, or by a first line that says which kind a source is
" ("; bvxc instruments" or "; bvxc tracks"), since sources are often plain .txt files.
autocmd BufNewFile,BufRead *.bvi setfiletype bvxcinst
autocmd BufNewFile,BufRead *.bvt setfiletype bvxctrack
autocmd BufNewFile,BufRead *.txt
      \ if getline(1) =~# '^;\s*bvxc instruments' | setfiletype bvxcinst |
      \ elseif getline(1) =~# '^;\s*bvxc tracks' | setfiletype bvxctrack | endif
